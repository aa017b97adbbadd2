/*
 * Wakes a waiting loop by leaving a byte in a pipe, which stays readable until Clear() drains it.
 */
#include "internal/term/wake_pipe.hpp"

#include <unistd.h>

#include <cerrno>

#include "internal/term/pipe.hpp"

namespace term {

WakePipe::WakePipe() {
  MakeNonBlockingPipe(fds_);
}

WakePipe::~WakePipe() {
  if (fds_[0] >= 0) close(fds_[0]);
  if (fds_[1] >= 0) close(fds_[1]);
}

void WakePipe::Signal() const {
  if (fds_[1] < 0) return;
  const char byte = 1;
  // A full pipe already wakes the reader, so EAGAIN is fine.
  while (write(fds_[1], &byte, 1) < 0 && errno == EINTR) {
  }
}

void WakePipe::Clear() const {
  if (fds_[0] < 0) return;
  char buf[64];
  // Reads on until nothing is left, so several signals collapse into one wake; a blocking read end
  // would hang here.
  while (true) {
    ssize_t n = read(fds_[0], buf, sizeof buf);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    return;
  }
}

}  // namespace term
