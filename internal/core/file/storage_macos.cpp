#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

#include "internal/core/file/disk.hpp"

namespace vexlat::file {

// macOS has no posix_fallocate: the direct write goes without a reservation.
int ReserveSpace(int, std::int64_t) noexcept { return 0; }

// fsync stops at the drive's write cache and only F_FULLFSYNC goes through it;
// where a file system refuses that, fsync is the best there is (the system's
// own tools fall back the same way).
int SyncToStableStorage(int fd) noexcept {
  if (fcntl(fd, F_FULLFSYNC) == 0) return 0;
  return fsync(fd);
}

}  // namespace vexlat::file
