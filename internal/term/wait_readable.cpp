#include "internal/term/wait_readable.hpp"

#include <fcntl.h>
#include <sys/select.h>

#include <algorithm>
#include <cerrno>

namespace term {

int WaitReadable(std::span<const int> fds, std::span<bool> ready, int timeoutMs) {
  std::fill(ready.begin(), ready.end(), false);
  // A descriptor that is not open counts as readable, as poll's POLLNVAL does:
  // the read that follows reports it. (select would fail as a whole, or on Linux
  // ignore a number past the process's table and wait for ever.)
  int closed = 0;
  for (std::size_t i = 0; i < fds.size() && i < ready.size(); ++i) {
    // FD_SET beyond the set's size writes past it; the runtime's descriptors
    // are opened first thing, far below it.
    if (fds[i] >= FD_SETSIZE) {
      errno = EINVAL;
      return -1;
    }
    if (fds[i] >= 0 && fcntl(fds[i], F_GETFD) == -1 && errno == EBADF) {
      ready[i] = true;
      ++closed;
    }
  }
  if (closed > 0) return closed;
  fd_set set;
  FD_ZERO(&set);
  int highest = -1;
  for (int fd : fds) {
    if (fd < 0) continue;
    FD_SET(fd, &set);
    highest = std::max(highest, fd);
  }
  timeval limit{timeoutMs / 1000, static_cast<decltype(limit.tv_usec)>((timeoutMs % 1000) * 1000)};
  int n = select(highest + 1, &set, nullptr, nullptr, timeoutMs < 0 ? nullptr : &limit);
  if (n <= 0) return n;
  for (std::size_t i = 0; i < fds.size() && i < ready.size(); ++i) ready[i] = fds[i] >= 0 && FD_ISSET(fds[i], &set);
  return n;
}

}  // namespace term
