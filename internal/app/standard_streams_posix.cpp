/*
 * Works on bare descriptors, with no stdio buffer between. HoldStandardStreams has to run before
 * other files are opened, and its result matters later: writes to a held output go to /dev/null
 * and succeed.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "internal/app/standard_streams.hpp"

namespace vexlat::app {
namespace {

int descriptor(Stream stream) { return stream == Stream::Output ? STDOUT_FILENO : STDERR_FILENO; }

std::unexpected<Error> cannotWrite(Stream stream, int error) {
  return Fail(std::string("Cannot write to ") + (stream == Stream::Output ? "standard output" : "standard error") +
              ": " + std::strerror(error));
}

}  // namespace

bool HoldStandardStreams() {
  bool outputOpen = true;
  // Ascending order counts: with 0 and 1 both closed, the first open yields 0, the second 1.
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) outputOpen = false;
    ::open("/dev/null", O_RDWR);  // the lowest free descriptor: this one, as those below are open
  }
  return outputOpen;
}

Status WriteTo(Stream stream, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(descriptor(stream), text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return cannotWrite(stream, errno);
    }
    // A write may be partial: after 3 of 10 bytes, the next round sends the other 7.
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::unexpected<Error> StreamWasClosed(Stream stream) { return cannotWrite(stream, EBADF); }

bool IsTerminal(Stream stream) { return isatty(descriptor(stream)) == 1; }

bool TerminalAvailable() {
  if (isatty(STDIN_FILENO) == 1) return true;
  // Standard input may be redirected while the process still has a controlling terminal.
  const int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) return false;
  ::close(terminal);
  return true;
}

}  // namespace vexlat::app
