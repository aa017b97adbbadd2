// Waiting with poll, which takes descriptors of any number: the systems whose
// poll serves every input the runtime reads (CMake picks this file or its select
// sibling).
#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "internal/term/wait_readable.hpp"

namespace term {

int WaitReadable(std::span<const int> fds, std::span<bool> ready, int timeoutMs) {
  std::fill(ready.begin(), ready.end(), false);
  const std::size_t count = std::min(fds.size(), ready.size());
  std::array<pollfd, kMaxWaited> polled{};
  if (count > polled.size()) {
    errno = EINVAL;
    return -1;
  }
  // poll leaves out a negative descriptor, and answers POLLNVAL for one that is
  // not open: ready, so that the read that follows reports it.
  for (std::size_t i = 0; i < count; ++i) polled[i] = pollfd{fds[i], POLLIN, 0};
  const int n = poll(polled.data(), static_cast<nfds_t>(count), timeoutMs < 0 ? -1 : timeoutMs);
  if (n <= 0) return n;
  for (std::size_t i = 0; i < count; ++i) ready[i] = (polled[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
  return static_cast<int>(std::count(ready.begin(), ready.begin() + static_cast<std::ptrdiff_t>(count), true));
}

}  // namespace term
