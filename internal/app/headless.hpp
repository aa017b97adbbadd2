#pragma once

#include <string>
#include <vector>

namespace vexlat::app {

// What the command line sets for the pull without the interface.
struct HeadlessOptions {
  int retries = 3;         // attempts after a failure that may pass; 0: one attempt per request
  int timeoutSeconds = 5;  // each attempt's limit, as the interface's
  std::vector<std::string> languages;  // codes of vexlat.json to pull; empty: all
  bool dryRun = false;     // judge every file as a pull would, write nothing
  int jobs = 32;           // requests at once; 1: one after another, as the interface asks
  std::vector<std::string> folders;  // -C: entered one after another before anything else
  bool quiet = false;      // -q: only failures, hints and an update notice on standard error
  bool nulEnded = false;   // -z: each path as it is on disk, ended by a NUL byte
};

// The pull without the interface, for scripts and CI: no terminal is needed.
// It reads vexlat.json as the interface does (VEXLAT_API_KEY, when set and not
// empty, stands in for the stored key and is never written), runs the version
// check (a failed check is a warning), then the pull with up to `jobs` requests
// at once, one line per file written on standard output, in vexlat.json's
// order. Returns the exit status (faces::ExitStatus): 0 when every language was
// written, 1 on any failure (nothing to pull is one, a -C folder that cannot be
// entered another), 2 for a -lang code that matches no language of vexlat.json
// or more than one; a stop signal ends the process itself (see stop_signals.hpp).
int RunHeadlessPull(const HeadlessOptions& options = {});

}  // namespace vexlat::app
