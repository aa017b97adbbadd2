/*
 * Implements Wake with a pipe: a byte written by Signal() keeps fds[0] readable until Clear()
 * drains it.
 */
#include "internal/term/wake_posix.hpp"

#include <unistd.h>

#include <cerrno>

#include "internal/term/pipe_posix.hpp"

namespace term {

Wake::Wake() : state_(std::make_unique<State>()) { MakeNonBlockingPipe(state_->fds); }

Wake::~Wake() {
  if (state_->fds[0] >= 0) close(state_->fds[0]);
  if (state_->fds[1] >= 0) close(state_->fds[1]);
}

bool Wake::Ok() const { return state_->fds[0] >= 0; }

void Wake::Signal() const {
  if (state_->fds[1] < 0) return;
  const char byte = 1;
  // A full pipe already wakes the reader, so EAGAIN is fine.
  while (write(state_->fds[1], &byte, 1) < 0 && errno == EINTR) {
  }
}

void Wake::Clear() const {
  if (state_->fds[0] < 0) return;
  char buf[64];
  // Ends when the emptied pipe makes read fail: 130 pending bytes take reads of 64, 64 and 2, then
  // a failing fourth.
  while (true) {
    ssize_t n = read(state_->fds[0], buf, sizeof buf);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    return;
  }
}

}  // namespace term
