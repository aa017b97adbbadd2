#pragma once

#include <cstddef>
#include <span>

namespace term {

// The most descriptors one wait takes; the runtime waits on three.
inline constexpr std::size_t kMaxWaited = 8;

// Waits until one of `fds` can be read without blocking (data, end of file or
// an error; a descriptor that is not open counts too), or `timeoutMs`
// milliseconds pass (-1: no limit); a negative descriptor is left out. Sets ready[i] for each readable fds[i] and returns
// how many there are, 0 on a time-out, or -1 with errno set (EINTR included).
// Descriptors of any number are waited on, also past FD_SETSIZE.
//
// One file per way of waiting, chosen by CMake: poll where it serves every input
// (wait_readable_poll.cpp); select on macOS, whose poll answers POLLNVAL for
// /dev/tty, the input the runtime opens when standard input is not a terminal
// (wait_readable_select.cpp).
int WaitReadable(std::span<const int> fds, std::span<bool> ready, int timeoutMs);

}  // namespace term
