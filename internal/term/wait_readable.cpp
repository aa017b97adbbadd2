#include "internal/term/wait_readable.hpp"

#include <sys/select.h>

#include <algorithm>
#include <cerrno>

namespace term {

int WaitReadable(std::span<const int> fds, std::span<bool> ready, int timeoutMs) {
  std::fill(ready.begin(), ready.end(), false);
  fd_set set;
  FD_ZERO(&set);
  int highest = -1;
  for (int fd : fds) {
    if (fd < 0) continue;
    // FD_SET beyond the set's size writes past it; the runtime's descriptors
    // are opened first thing, far below it.
    if (fd >= FD_SETSIZE) {
      errno = EINVAL;
      return -1;
    }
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
