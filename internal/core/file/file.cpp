#include "internal/core/file/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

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

// Creates `folder` and its missing parents with 0755 (less the umask).
Status makeFolders(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return sysError("mkdir", folder, ENOTDIR);
  }
  auto slash = folder.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    if (auto st2 = makeFolders(folder.substr(0, slash)); !st2) return st2;
  }
  if (::mkdir(folder.c_str(), 0755) != 0) {
    int err = errno;
    // Someone else may have made it meanwhile.
    if (err == EEXIST && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
    return sysError("mkdir", folder, err);
  }
  return {};
}

// One whole-file write straight onto `path` (0644 less the umask when created).
Status writeDirect(const std::string& path, std::string_view data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
  if (auto st = temp.Create(folderOf(path), "json-"); !st) return st;
  if (auto st = temp.Write(json); !st) return st;
  if (auto st = temp.Sync(); !st) return st;
  return temp.RenameTo(path);
}

Result<std::string> GetDataFromFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return sysError("open", path, errno);
  std::string data;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) data.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return sysError("read", path, err);
    }
    data.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return data;
}

Status SaveBase64ToFile(std::string_view base64, const std::string& path) {
  if (base64.empty()) return Fail("empty base64 input");
  if (path.empty()) return Fail("empty path");
  auto bytes = DecodePayload(base64);
  if (!bytes) return std::unexpected(bytes.error());

  std::string folder = folderOf(path);
  if (folder != ".") {
    if (auto st = makeFolders(folder); !st) return st;
  }
  TempFile temp;
  if (auto st = temp.Create(folder, ".tmp-"); !st) return st;
  if (auto st = temp.Write(*bytes); !st) return st;
  if (auto st = temp.Sync(); !st) return st;
  if (auto st = temp.Close(); !st) return st;
  auto renamed = temp.RenameTo(path);
  if (renamed) {
    ::chmod(path.c_str(), 0644);  // best effort: the content is in place either way
    return {};
  }
  // A rename that fails gets one direct, non-atomic write as a fallback.
  if (writeDirect(path, *bytes)) return {};
  return renamed;
}

}  // namespace vexlat::file
