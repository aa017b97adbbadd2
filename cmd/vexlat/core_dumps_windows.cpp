// Windows' way to keep a crash from leaving a dump of the process's memory
// (CMake picks this file; POSIX systems get a sibling).
#include <windows.h>

#include "cmd/vexlat/core_dumps.hpp"

namespace vexlat::cmd {
namespace {

// Windows Error Reporting, which writes crash dumps (under the user's local
// application data when an administrator set LocalDumps), is started by the
// system's last filter: this one ends the process first, with the status the
// crash would have given.
LONG WINAPI endWithoutReport(EXCEPTION_POINTERS* crash) {
  TerminateProcess(GetCurrentProcess(), crash->ExceptionRecord->ExceptionCode);
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void ForbidCoreDumps() noexcept {
  // No crash dialog holding the process (and the key) open, and no report of
  // it. Failures that skip the filters (a fast fail) still reach the system's
  // reporting; nothing but an administrator's policy stops that.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(endWithoutReport);
}

}  // namespace vexlat::cmd
