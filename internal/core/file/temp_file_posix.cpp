#include "internal/core/file/temp_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>

#include "internal/core/file/storage.hpp"
#include "internal/core/file/sys_error.hpp"

namespace vexlat::file {
namespace {

// A seed from the system's random device, mixed with the clock and the process
// so that names differ even without one. Not std::random_device: the C++ runtime
// linked into the program would then reference arc4random, a glibc 2.36 symbol,
// and keep the package off systems with glibc 2.35.
std::uint32_t randomSeed() {
  std::uint32_t seed = 0;
  if (const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC); fd >= 0) {
    if (::read(fd, &seed, sizeof seed) != static_cast<ssize_t>(sizeof seed)) seed = 0;
    ::close(fd);
  }
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return seed ^ static_cast<std::uint32_t>(now) ^ static_cast<std::uint32_t>(now >> 32) ^
         (static_cast<std::uint32_t>(::getpid()) << 16);
}

std::uint32_t randomNumber() {
  thread_local std::mt19937 engine{randomSeed()};
  return static_cast<std::uint32_t>(engine());
}

// The permission bits of the regular file `name` in the folder, if there is
// one. Set-user and set-group bits never pass to content that the service sent.
std::optional<mode_t> modeOf(int folderFd, const std::string& name) {
  struct stat st {};
  if (name.empty() || ::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return st.st_mode & 0777;
}

}  // namespace

TempFile::~TempFile() {
  if (file_ >= 0) ::close(static_cast<int>(file_));
  // live_ removes the name, unless the rename took it.
}

Status TempFile::Create(const FolderHandle& folder, std::string_view folderShown, std::string_view prefix,
                        bool ownerOnly, const std::string& replacing) {
  const auto kept = ownerOnly ? std::nullopt : modeOf(static_cast<int>(folder.Native()), replacing);
  for (int attempt = 0; attempt < 10000; ++attempt) {
    const std::string name = std::string(prefix) + std::to_string(randomNumber());
    // Owner-only until it has the mode it keeps, which may be narrower than
    // the umask's: no one else opens it meanwhile.
    const auto fd = live_.Create(folder, name, ownerOnly || kept);
    if (fd >= 0) {
      if (kept) (void)::fchmod(static_cast<int>(fd), *kept);  // best effort, as the content matters more
      folder_ = &folder;
      file_ = fd;
      name_ = name;
      shown_ = ShownPath(folderShown, name);
      return {};
    }
    if (errno != EEXIST) return SysError("open", ShownPath(folderShown, name), errno);
  }
  return SysError("open", ShownPath(folderShown, std::string(prefix) + "*"), EEXIST);
}

Status TempFile::Write(std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(static_cast<int>(file_), data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return SysError("write", shown_, errno);
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

Status TempFile::Sync() {
  if (SyncToStableStorage(static_cast<int>(file_)) != 0) return SysError("sync", shown_, errno);
  return {};
}

Status TempFile::Close() {
  const int fd = static_cast<int>(file_);
  file_ = -1;
  if (::close(fd) != 0) return SysError("close", shown_, errno);
  return {};
}

Status TempFile::RenameTo(const std::string& name, std::string_view targetShown) {
  const int folderFd = static_cast<int>(folder_->Native());
  if (::renameat(folderFd, name_.c_str(), folderFd, name.c_str()) != 0) {
    return Fail("rename " + shown_ + " " + std::string(targetShown) + ": " + std::strerror(errno));
  }
  live_.Forget();
  return {};
}

}  // namespace vexlat::file
