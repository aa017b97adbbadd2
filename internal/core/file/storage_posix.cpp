#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "internal/core/file/disk.hpp"

namespace vexlat::file {

int ReserveSpace(int fd, std::int64_t length) noexcept {
  if (length <= 0) return 0;
  const int err = posix_fallocate(fd, 0, static_cast<off_t>(length));
  // The file system cannot reserve: nothing is reserved, and nothing is lost.
  if (err == EINVAL || err == EOPNOTSUPP || err == ENOSYS) return 0;
  return err;
}

int SyncToStableStorage(int fd) noexcept { return fsync(fd); }

}  // namespace vexlat::file
