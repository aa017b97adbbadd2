// Test support, loaded with LD_PRELOAD into the program under test: a flush
// to stable storage that never ends, for tests of what a quit, a signal or a
// crash leaves behind while a write is under way. When VEXLAT_SLOW_SYNC names
// a file, fsync() creates that file (the test's sign that a temporary file is
// on disk and being flushed) and then holds its thread for good. Without the
// variable it is the system's fsync. Likewise, when VEXLAT_SLOW_CREATE names a
// file, an exclusive creation of a ".tmp-" file holds its thread right after
// the file appears, before its creator can record that it exists.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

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

extern "C" int openat(int dirfd, const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  using Openat = int (*)(int, const char*, int, ...);
  static const auto real = reinterpret_cast<Openat>(::dlsym(RTLD_NEXT, "openat"));
  const int fd = real(dirfd, path, flags, mode);
  const char* mark = std::getenv("VEXLAT_SLOW_CREATE");
  if (fd >= 0 && mark != nullptr && *mark != '\0' && (flags & O_EXCL) != 0 && std::strncmp(path, ".tmp-", 5) == 0) {
    const int made = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (made >= 0) ::close(made);
    for (;;) ::pause();
  }
  return fd;
}
