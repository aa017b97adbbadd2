#pragma once

namespace vexlat::app {

// The pull without the interface, for scripts and CI: no terminal is needed.
// It reads vexlat.json as the interface does (VEXLAT_API_KEY, when set and not
// empty, stands in for the stored key and is never written), runs the version
// check, then the pull with up to `jobs` requests at once, one line per file
// written on standard output, in the configuration's order of languages. Returns
// the exit status: 0 when every language was written, 1 on any failure; a stop
// signal ends the process itself (see stop_signals.hpp).
int RunHeadlessPull(int jobs);

}  // namespace vexlat::app
