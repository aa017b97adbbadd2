#pragma once

namespace vexlat::app {

// For the pull without the interface: SIGINT, SIGTERM, SIGHUP, SIGALRM,
// SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF and SIGXCPU end the process at once with
// 128 + the signal's number, after the live temporary files are removed,
// without waiting for a request under way. A signal that was ignored at start
// (nohup, a script's background job) stays ignored. A crash removes the live
// temporary files too, then ends as the crash. SIGPIPE and SIGXFSZ are
// ignored, so that a closed output or a file past the size limit is an error
// of the write that the caller reports.
void InstallStopSignals();

// Ends the process by `signal` itself, as its default does, so that a shell
// sees it ended by the signal (128 + its number): for the interface, whose run
// a stop signal ended with the terminal put back. Returns where that cannot be
// (Windows, whose interface has no stop signals of its own).
void EndBySignal(int signal);

// SIGXFSZ ignored: a write past the file-size limit (ulimit -f) fails with an
// error that the write reports, instead of ending the process with its
// temporary file on disk.
// RunInterface (interface.hpp) calls it too.
void IgnoreFileSizeLimitSignal();

}  // namespace vexlat::app
