// The C++ runtime linked into the program (vexlat_static_cxx_runtime) comes from
// a glibc with arc4random (2.36 and later), and its std::random_device refers to
// it even where nothing makes one: std::runtime_error's string code pulls that
// object in. Defined here, the program's own arc4random takes that reference, so
// the binary asks for no glibc newer than 2.35 and runs on the oldest systems the
// package is for (scripts/check_package.sh checks it). Nothing in the program
// calls it; should anything, it reads the system's random device, and like
// glibc's it ends the process rather than return a number that is not random.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

extern "C" std::uint32_t arc4random() noexcept {
  std::uint32_t value = 0;
  const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::read(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) __builtin_trap();
  ::close(fd);
  return value;
}
