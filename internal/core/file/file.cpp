#include "internal/core/file/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>

#include "internal/core/file/base64.hpp"
#include "internal/core/file/folder_walk.hpp"
#include "internal/core/file/live_temporaries.hpp"
#include "internal/core/file/storage.hpp"
#include "internal/core/file/sys_error.hpp"
#include "internal/core/file/temp_file.hpp"

namespace vexlat::file {
namespace {

// What the file system would refuse with ENAMETOOLONG, refused before any of
// it is touched, with the path shortened in the text.
Status checkPathLimits(std::string_view path) {
  const auto shown = [](std::string_view text) {
    constexpr std::size_t kShown = 80;
    return text.size() <= kShown ? std::string(text) : std::string(text.substr(0, kShown)) + "...";
  };
  if (path.size() >= PATH_MAX) {
    return Fail("The path " + shown(path) + " is too long: " + std::to_string(path.size()) +
                " bytes, the system takes fewer than " + std::to_string(PATH_MAX));
  }
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash - start > NAME_MAX) {
      return Fail("The name " + shown(path.substr(start, slash - start)) + " is too long: " +
                  std::to_string(slash - start) + " bytes, the system takes at most " + std::to_string(NAME_MAX));
    }
    start = slash + 1;
  }
  return {};
}

// Whether `path` is a plain relative path: no leading "/", no empty, "." or ".." element.
bool isCleanRelative(std::string_view path) {
  if (path.empty()) return false;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view element = path.substr(start, slash - start);
    if (element.empty() || element == "." || element == "..") return false;
    start = slash + 1;
  }
  return true;
}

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

// The fallback when the rename failed (a target mounted in place refuses it):
// the bytes go straight into the regular file `name` of `folderFd`, never
// through a link. The file is not emptied first: its length is reserved, then
// written over and cut to the new length, so that running out of space leaves
// the previous content whole. A file made here and not finished is removed.
// Any failure returns the rename's error, with a warning when the previous
// content was touched.
Status writeDirect(int folderFd, const std::string& name, std::string_view shown, std::string_view data,
                   const Error& renameError) {
  if (QuittingHasBegun()) return std::unexpected(renameError);
  bool created = false;
  // O_NONBLOCK: a FIFO without a reader is refused at once instead of waited on.
  constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::openat(folderFd, name.c_str(), kFlags);
  if (fd < 0 && errno == ENOENT) {
    fd = ::openat(folderFd, name.c_str(), kFlags | O_CREAT | O_EXCL, 0644);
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

}  // namespace

Result<bool> Exists(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return true;
  if (errno == ENOENT) return false;
  return SysError("stat", path, errno);
}

Status WriteJsonTextFile(const std::string& path, std::string_view json) {
  // The temporary file lies beside the target so that the rename never
  // crosses a file system.
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  auto folderFd = OpenFolder(folder, false);
  if (!folderFd) return std::unexpected(folderFd.error());
  TempFile temp;
  // Hidden, and listed among the live temporaries, since a copy left behind holds the API key.
  if (auto st = temp.Create(folderFd->Get(), folder, ".json-"); !st) return st;
  if (auto st = temp.Write(json); !st) return st;
  if (auto st = temp.Sync(); !st) return st;
  return temp.RenameTo(name, path);
}

namespace {

struct FdCloser {
  int fd;
  ~FdCloser() { ::close(fd); }
};

// Reads `fd` to its end into `data`; stops as soon as more than `limit` bytes
// have arrived, which the caller tells by the size.
Status readAll(int fd, const std::string& path, std::string& data, std::size_t limit) {
  char buffer[65536];
  while (data.size() <= limit) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return SysError("read", path, errno);
    }
    data.append(buffer, static_cast<size_t>(n));
  }
  return {};
}

}  // namespace

Result<std::string> GetDataFromFile(const std::string& path, std::size_t maxBytes, std::string_view limitText) {
  // O_NONBLOCK: opening a FIFO that no one writes to returns at once, for the check below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return SysError("open", path, errno);
  const FdCloser closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return SysError("stat", path, errno);
  if (!S_ISREG(st.st_mode)) return Fail(path + " is not a regular file");
  const std::string tooLarge = path + " is larger than " + std::string(limitText);
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return Fail(tooLarge);
  std::string data;
  data.reserve(static_cast<size_t>(st.st_size));
  if (auto read = readAll(fd, path, data, maxBytes); !read) return std::unexpected(read.error());
  // Read past the bound: the file grew since it was checked.
  if (data.size() > maxBytes) return Fail(tooLarge);
  return data;
}

Status SaveBase64ToFile(std::string_view base64, const std::string& containingFolder,
                        const std::string& relativePath) {
  if (base64.empty()) return Fail("empty base64 input");
  if (relativePath.empty()) return Fail("empty path");
  const std::string target = ShownPath(containingFolder, relativePath);
  if (!isCleanRelative(relativePath)) {
    return Fail("Refusing to write the file " + domain::Quoted(target) +
                ": its path is not a plain path below its folder");
  }
  if (auto st = checkPathLimits(target); !st) return st;
  auto bytes = DecodePayload(base64);
  if (!bytes) return std::unexpected(bytes.error());

  const auto slash = relativePath.rfind('/');
  const std::string folders = slash == std::string::npos ? "" : relativePath.substr(0, slash);
  const std::string name = slash == std::string::npos ? relativePath : relativePath.substr(slash + 1);
  auto top = OpenFolder(containingFolder, true);
  if (!top) return std::unexpected(top.error());
  auto folder = WalkBelow(*top, containingFolder, folders, target);
  if (!folder) return std::unexpected(folder.error());
  const std::string folderShown = ShownPath(containingFolder, folders);

  // The rename would replace a link at the target rather than follow it, but
  // a link there is as much the user's as one on the way: it is left alone.
  struct stat st {};
  if (::fstatat(folder->Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
    return RefuseLink(target, target);
  }
  TempFile temp;
  if (auto made = temp.Create(folder->Get(), folders.empty() ? containingFolder : folderShown, ".tmp-"); !made) {
    return made;
  }
  if (auto written = temp.Write(*bytes); !written) return written;
  temp.SetMode(0644);
  if (auto synced = temp.Sync(); !synced) return synced;
  if (auto closed = temp.Close(); !closed) return closed;
  auto renamed = temp.RenameTo(name, target);
  if (renamed) return {};
  return writeDirect(folder->Get(), name, target, *bytes, renamed.error());
}

}  // namespace vexlat::file
