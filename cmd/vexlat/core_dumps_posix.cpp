// The POSIX systems' way to keep core files from being written (CMake picks
// this file; Windows gets a sibling).
#include <sys/resource.h>

#include "cmd/vexlat/core_dumps.hpp"

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace vexlat::cmd {

void ForbidCoreDumps() noexcept {
  // Both limits: a lowered hard limit cannot be raised again by this process.
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
#if defined(__linux__)
  // Linux also writes cores through a pipe to a handler (core_pattern "|..."),
  // which the size limit does not stop; a process that is not dumpable gets none.
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

}  // namespace vexlat::cmd
