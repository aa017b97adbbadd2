#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "internal/core/file/folder_walk.hpp"
#include "internal/core/file/live_temporaries.hpp"
#include "internal/core/file/storage.hpp"

namespace vexlat::file {
namespace {

Status writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(std::strerror(errno));
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace

Status WriteDirect(const FolderHandle& folder, const std::string& name, std::string_view shown, std::string_view data,
                   const Error& renameError) {
  if (QuittingHasBegun()) return std::unexpected(renameError);
  const int folderFd = static_cast<int>(folder.Native());
  bool created = false;
  // O_NONBLOCK: a FIFO without a reader is refused at once instead of waited on.
  constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::openat(folderFd, name.c_str(), kFlags);
  if (fd < 0 && errno == ENOENT) {
    fd = ::openat(folderFd, name.c_str(), kFlags | O_CREAT | O_EXCL, 0666);  // less the umask, as any new file
    created = fd >= 0;
  }
  if (fd < 0) return std::unexpected(renameError);
  const auto untouched = [&] {
    ::close(fd);
    if (created) ::unlinkat(folderFd, name.c_str(), 0);
    return std::unexpected(renameError);
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return untouched();
  const auto length = static_cast<off_t>(data.size());
  // A system that emulates the reservation by writing may have lengthened the
  // file before it failed: the length goes back, and the content was not touched.
  if (ReserveSpace(fd, length) != 0) {
    // Best effort: the content is whole either way. A named result, because
    // fortified headers warn of a result dropped through a (void) cast.
    const int restored = ::ftruncate(fd, st.st_size);
    static_cast<void>(restored);
    return untouched();
  }
  bool written = writeAll(fd, data).has_value() && ::ftruncate(fd, length) == 0 && SyncToStableStorage(fd) == 0;
  written = (::close(fd) == 0) && written;
  if (written) return {};
  if (created) {
    ::unlinkat(folderFd, name.c_str(), 0);
    return std::unexpected(renameError);
  }
  return Fail(renameError.text + " (direct write failed: " + std::string(shown) + " may be damaged)");
}

}  // namespace vexlat::file
