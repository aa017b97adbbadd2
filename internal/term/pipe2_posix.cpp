#include "internal/term/pipe_posix.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace term {

// pipe2 sets both flags in the call that makes the pipe (macOS lacks it: pipe_macos.cpp).
bool MakeNonBlockingPipe(int (&fds)[2]) {
  int made[2];
  if (pipe2(made, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  fds[0] = made[0];
  fds[1] = made[1];
  return true;
}

}  // namespace term
