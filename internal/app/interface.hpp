#pragma once

namespace vexlat::app {

// The interface (tui::controller::Start) with what it shares of the process
// edge with the pull without it: SIGXFSZ ignored, so that a file past the
// size limit is an error of its write. Returns Start's exit status.
int RunInterface();

}  // namespace vexlat::app
