#pragma once

#include <span>

namespace term {

// Waits until one of `fds` can be read without blocking (data, end of file or
// an error; a descriptor that is not open counts too), or `timeoutMs`
// milliseconds pass (-1: no limit); a negative descriptor is left out. Sets ready[i] for each readable fds[i] and returns
// how many there are, 0 on a time-out, or -1 with errno set (EINTR included).
//
// select, not poll: macOS's poll answers POLLNVAL for /dev/tty, the input the
// runtime opens when standard input is not a terminal.
int WaitReadable(std::span<const int> fds, std::span<bool> ready, int timeoutMs);

}  // namespace term
