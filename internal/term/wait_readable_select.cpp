// Waiting with select, for macOS, whose poll answers POLLNVAL for /dev/tty (CMake
// picks this file or its poll sibling). select's sets hold descriptors below
// FD_SETSIZE only: a higher one is waited on through a duplicate below it, which
// shares its open file and so its readiness.
#include <fcntl.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "internal/term/wait_readable.hpp"

namespace term {
namespace {

// The descriptors one wait uses, with the duplicates it made closed at its end.
class Waited {
 public:
  ~Waited() {
    for (std::size_t i = 0; i < count_; ++i)
      if (made_[i]) close(fds_[i]);
  }

  // False, with errno set, when `fd` is high and no number below FD_SETSIZE is free.
  bool Add(int fd) {
    made_[count_] = false;
    if (fd >= FD_SETSIZE) {
      const int low = fcntl(fd, F_DUPFD_CLOEXEC, 0);
      if (low == -1) return false;
      if (low >= FD_SETSIZE) {
        close(low);
        errno = EMFILE;  // "Too many open files": every number select can take is in use
        return false;
      }
      fd = low;
      made_[count_] = true;
    }
    fds_[count_++] = fd;
    return true;
  }

  int operator[](std::size_t i) const { return fds_[i]; }

 private:
  std::array<int, kMaxWaited> fds_{};
  std::array<bool, kMaxWaited> made_{};
  std::size_t count_ = 0;
};

}  // namespace

int WaitReadable(std::span<const int> fds, std::span<bool> ready, int timeoutMs) {
  std::fill(ready.begin(), ready.end(), false);
  const std::size_t count = std::min(fds.size(), ready.size());
  if (count > kMaxWaited) {
    errno = EINVAL;
    return -1;
  }
  // A descriptor that is not open counts as readable, as poll's POLLNVAL does:
  // the read that follows reports it. (select would fail as a whole, or on Linux
  // ignore a number past the process's table and wait for ever.)
  int closed = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (fds[i] >= 0 && fcntl(fds[i], F_GETFD) == -1 && errno == EBADF) {
      ready[i] = true;
      ++closed;
    }
  }
  if (closed > 0) return closed;
  Waited waited;
  for (std::size_t i = 0; i < count; ++i)
    if (!waited.Add(fds[i])) return -1;
  fd_set set;
  FD_ZERO(&set);
  int highest = -1;
  for (std::size_t i = 0; i < count; ++i) {
    if (waited[i] < 0) continue;
    FD_SET(waited[i], &set);
    highest = std::max(highest, waited[i]);
  }
  timeval limit{timeoutMs / 1000, static_cast<decltype(limit.tv_usec)>((timeoutMs % 1000) * 1000)};
  int n = select(highest + 1, &set, nullptr, nullptr, timeoutMs < 0 ? nullptr : &limit);
  if (n <= 0) return n;
  for (std::size_t i = 0; i < count; ++i) ready[i] = waited[i] >= 0 && FD_ISSET(waited[i], &set);
  return n;
}

}  // namespace term
