#pragma once

namespace vexlat::app {

// The interface (tui::controller::Start) with what it shares of the process
// edge with the pull without it: SIGXFSZ ignored, so that a file past the
// size limit is an error of its write. Returns the exit status; a stop signal
// that ended the run ends the process by that signal, and a failure of the
// terminal runtime is told on standard output ("Alas, there's been an error:
// ...", status 1), with a line on standard error when there is no terminal.
int RunInterface();

}  // namespace vexlat::app
