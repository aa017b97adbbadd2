#include "internal/term/pipe_posix.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace term {

// macOS has no pipe2: the flags are set on each end after the pipe is made.
bool MakeNonBlockingPipe(int (&fds)[2]) {
  int made[2];
  if (pipe(made) != 0) return false;
  for (int fd : made) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  fds[0] = made[0];
  fds[1] = made[1];
  return true;
}

}  // namespace term
