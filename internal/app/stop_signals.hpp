#pragma once

namespace vexlat::app {

// For the pull without the interface: SIGINT, SIGTERM and SIGHUP end the
// process at once with 128 + the signal's number, after the live temporary
// files are removed, without waiting for a request under way. A signal that
// was ignored at start (nohup, a script's background job) stays ignored. A
// crash removes the live temporary files too, then ends as the crash. SIGPIPE is ignored, so that a
// closed output is an error of the write that the caller reports.
void InstallStopSignals();

}  // namespace vexlat::app
