#include "internal/core/file/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "internal/core/file/base64.hpp"

namespace vexlat::file {
namespace {

// Errors of the system read "<operation> <path>: <reason>".
std::unexpected<Error> sysError(std::string_view op, std::string_view path, int err) {
  return Fail(std::string(op) + " " + std::string(path) + ": " + std::strerror(err));
}

// The folder part of `path`, cleaned lexically; "." when it has no separator.
std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  std::string folder = std::filesystem::path(path.substr(0, slash)).lexically_normal().string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder.empty() ? "." : folder;
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder == ".") return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// Flushes `fd` to stable storage. On macOS fsync stops at the drive's write
// cache and only F_FULLFSYNC goes through it; where a file system refuses that,
// fsync is the best there is (the platform's own tools fall back the same way).
int syncToStableStorage(int fd) {
#ifdef F_FULLFSYNC
  if (::fcntl(fd, F_FULLFSYNC) == 0) return 0;
#endif
  return ::fsync(fd);
}

std::uint32_t randomNumber() {
  thread_local std::mt19937 engine{std::random_device{}()};
  return static_cast<std::uint32_t>(engine());
}

// An exclusively created temporary file; closed and removed when it goes out of scope.
class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!name_.empty()) ::unlink(name_.c_str());
  }

  // `prefix` is the name pattern without its final "*", which is replaced by a
  // random number; a name already taken is replaced by another.
  Status Create(const std::string& folder, const std::string& prefix) {
    for (int attempt = 0; attempt < 10000; ++attempt) {
      std::string name = joinPath(folder, prefix + std::to_string(randomNumber()));
      int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd >= 0) {
        fd_ = fd;
        name_ = std::move(name);
        return {};
      }
      if (errno != EEXIST) return sysError("open", name, errno);
    }
    return sysError("open", joinPath(folder, prefix + "*"), EEXIST);
  }

  Status Write(std::string_view data) {
    while (!data.empty()) {
      ssize_t n = ::write(fd_, data.data(), data.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return sysError("write", name_, errno);
      }
      data.remove_prefix(static_cast<size_t>(n));
    }
    return {};
  }

  // Set on the open file, so that no link swapped in by name meanwhile is followed.
  void SetMode(mode_t mode) { (void)::fchmod(fd_, mode); }  // best effort: the content matters more

  Status Sync() {
    if (syncToStableStorage(fd_) != 0) return sysError("sync", name_, errno);
    return {};
  }

  Status Close() {
    int fd = fd_;
    fd_ = -1;  // never closed twice, even when closing fails
    if (::close(fd) != 0) return sysError("close", name_, errno);
    return {};
  }

  Status RenameTo(const std::string& target) {
    if (::rename(name_.c_str(), target.c_str()) != 0) {
      return Fail("rename " + name_ + " " + target + ": " + std::strerror(errno));
    }
    return {};
  }

 private:
  int fd_ = -1;
  std::string name_;
};

// Creates `folder` and its missing parents with 0755 (less the umask), in
// loops rather than a recursion so that a deep path costs no stack: up from the
// folder to the deepest one that exists, then down making the missing ones.
Status makeFolders(const std::string& folder) {
  std::vector<std::size_t> missingEnds;  // where each missing prefix ends, deepest first
  for (std::size_t end = folder.size(); end > 0;) {
    const std::string prefix = folder.substr(0, end);
    struct stat st {};
    if (::stat(prefix.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return sysError("mkdir", prefix, ENOTDIR);
      break;
    }
    // Not there, or a file on the way (reported when the walk reaches it); any
    // other failure (permission, a loop of links) ends the walk here.
    if (errno != ENOENT && errno != ENOTDIR) return sysError("stat", prefix, errno);
    missingEnds.push_back(end);
    const auto slash = end > 1 ? folder.rfind('/', end - 1) : std::string::npos;
    end = (slash == std::string::npos || slash == 0) ? 0 : slash;
  }
  for (auto it = missingEnds.rbegin(); it != missingEnds.rend(); ++it) {
    const std::string prefix = folder.substr(0, *it);
    if (::mkdir(prefix.c_str(), 0755) == 0) continue;
    const int err = errno;
    // Someone else may have made it meanwhile.
    struct stat st {};
    if (err == EEXIST && ::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    return sysError("mkdir", prefix, err);
  }
  return {};
}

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

// One whole-file write straight onto `path` (0644 less the umask when created);
// never through a symbolic link, which would truncate whatever it points at.
Status writeDirect(const std::string& path, std::string_view data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return sysError("open", path, errno);
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return sysError("write", path, err);
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  if (::close(fd) != 0) return sysError("close", path, errno);
  return {};
}

}  // namespace

Result<bool> Exists(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return true;
  if (errno == ENOENT) return false;
  return sysError("stat", path, errno);
}

Status WriteJsonTextFile(const std::string& path, std::string_view json) {
  // The temporary file lies beside the target so that the rename never
  // crosses a file system.
  TempFile temp;
  // Hidden, since a copy left behind by a quit holds the API key.
  if (auto st = temp.Create(folderOf(path), ".json-"); !st) return st;
  if (auto st = temp.Write(json); !st) return st;
  if (auto st = temp.Sync(); !st) return st;
  return temp.RenameTo(path);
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
      return sysError("read", path, errno);
    }
    data.append(buffer, static_cast<size_t>(n));
  }
  return {};
}

}  // namespace

Result<std::string> GetDataFromFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return sysError("open", path, errno);
  const FdCloser closer{fd};
  std::string data;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) data.reserve(static_cast<size_t>(st.st_size));
  if (auto read = readAll(fd, path, data, std::string::npos); !read) return std::unexpected(read.error());
  return data;
}

Result<std::string> GetDataFromRegularFile(const std::string& path, std::size_t maxBytes,
                                           std::string_view limitText) {
  // O_NONBLOCK: opening a FIFO that no one writes to returns at once, for the check below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return sysError("open", path, errno);
  const FdCloser closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return sysError("stat", path, errno);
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

Status SaveBase64ToFile(std::string_view base64, const std::string& path) {
  if (base64.empty()) return Fail("empty base64 input");
  if (path.empty()) return Fail("empty path");
  if (auto st = checkPathLimits(path); !st) return st;
  auto bytes = DecodePayload(base64);
  if (!bytes) return std::unexpected(bytes.error());

  std::string folder = folderOf(path);
  if (folder != ".") {
    if (auto st = makeFolders(folder); !st) return st;
  }
  TempFile temp;
  if (auto st = temp.Create(folder, ".tmp-"); !st) return st;
  if (auto st = temp.Write(*bytes); !st) return st;
  temp.SetMode(0644);
  if (auto st = temp.Sync(); !st) return st;
  if (auto st = temp.Close(); !st) return st;
  auto renamed = temp.RenameTo(path);
  if (renamed) return {};
  // A rename that fails gets one direct, non-atomic write as a fallback.
  if (writeDirect(path, *bytes)) return {};
  return renamed;
}

}  // namespace vexlat::file
