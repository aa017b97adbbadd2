// Test support, loaded with LD_PRELOAD into the program under test: a flush
// to stable storage that never ends, for tests of what a quit, a signal or a
// crash leaves behind while a write is under way. When VEXLAT_SLOW_SYNC names
// a file, fsync() creates that file (the test's sign that a temporary file is
// on disk and being flushed) and then holds its thread for good. Without the
// variable it is the system's fsync.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

extern "C" int fsync(int fd) {
  const char* mark = std::getenv("VEXLAT_SLOW_SYNC");
  if (mark != nullptr && *mark != '\0') {
    const int made = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (made >= 0) ::close(made);
    for (;;) ::pause();
  }
  using Fsync = int (*)(int);
  static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
  return real(fd);
}
