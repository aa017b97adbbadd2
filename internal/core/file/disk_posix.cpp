#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "internal/core/file/disk.hpp"

// The disk on POSIX: descriptors all the way (openat, O_NOFOLLOW, renameat).
namespace vexlat::file {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

int fdOf(const FolderHandle& folder) { return static_cast<int>(folder.Native()); }

// Writes all of `data` to `fd`: 0, or the error number.
int writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Creates `folder` and its missing parents, in loops rather than a recursion so
// that a deep path costs no stack: up from the folder to the deepest one that
// exists, then down making the missing ones.
Status makeFolders(const std::string& folder) {
  std::vector<std::size_t> missingEnds;  // where each missing prefix ends, deepest first
  for (std::size_t end = folder.size(); end > 0;) {
    const std::string prefix = folder.substr(0, end);
    struct stat st {};
    if (::stat(prefix.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return SysError("mkdir", prefix, ENOTDIR);
      break;
    }
    // Not there, or a file on the way (reported when the walk reaches it); any
    // other failure (permission, a loop of links) ends the walk here.
    if (errno != ENOENT && errno != ENOTDIR) return SysError("stat", prefix, errno);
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
    return SysError("mkdir", prefix, err);
  }
  return {};
}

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

// Knuth's 64-bit LCG, its upper half taken (the lower bits of an LCG repeat
// soon): 8 bytes of thread-local state where std::mt19937's 5,000 were
// cleared for every thread, the program's first at start included.
std::uint32_t randomNumber() {
  thread_local std::linear_congruential_engine<std::uint64_t, 6364136223846793005u, 1442695040888963407u, 0> engine{
      randomSeed()};
  return static_cast<std::uint32_t>(engine() >> 32);
}

}  // namespace

const std::size_t kPathMax = PATH_MAX;
const std::size_t kNameMax = NAME_MAX;

// ---- Folders

void FolderHandle::close() noexcept {
  if (native_ >= 0) ::close(static_cast<int>(native_));
  native_ = -1;
}

Result<FolderHandle> OpenFolder(std::string_view folder, bool create) {
  std::string path(folder);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty()) path = ".";
  if (create && path != ".") {
    if (auto made = makeFolders(path); !made) return std::unexpected(made.error());
  }
  const int fd = ::open(path.c_str(), kFolderFlags);
  if (fd < 0) return SysError("open", path, errno);
  return FolderHandle(fd, path);
}

Result<FolderHandle> WalkBelow(const FolderHandle& start, std::string_view startShown,
                               std::span<const std::string> folders, std::string_view target) {
  FolderHandle current(::dup(fdOf(start)), start.Path());
  if (current.Native() < 0) return SysError("open", startShown.empty() ? "." : startShown, errno);
  std::string shown(startShown);
  for (const std::string& element : folders) {
    shown = ShownPath(shown, element);

    int fd = ::openat(fdOf(current), element.c_str(), kFolderFlags | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) {
      // Made here, or by someone else meanwhile: either way it is opened without following a link.
      if (::mkdirat(fdOf(current), element.c_str(), 0755) != 0 && errno != EEXIST) {
        return SysError("mkdir", shown, errno);
      }
      fd = ::openat(fdOf(current), element.c_str(), kFolderFlags | O_NOFOLLOW);
    }
    if (fd < 0) {
      const int err = errno;
      struct stat st {};
      // Systems differ in the error of O_NOFOLLOW on a link (ELOOP, ENOTDIR): the link itself tells.
      if (::fstatat(fdOf(current), element.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
        return RefuseLink(target, shown);
      }
      return SysError("open", shown, err);
    }
    current = FolderHandle(fd, current.Path() + "/" + element);
  }
  return current;
}

// ---- Writing

TargetState StateOf(const FolderHandle& folder, const std::string& name) {
  TargetState state;
  struct stat st {};
  if (::fstatat(fdOf(folder), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return state;
  state.present = true;
  state.folder = S_ISDIR(st.st_mode);
  state.link = S_ISLNK(st.st_mode);
  if (S_ISREG(st.st_mode)) {
    state.regularLength = static_cast<std::uint64_t>(st.st_size);
    state.keptMode = static_cast<std::uint32_t>(st.st_mode & 0777);
  }
  return state;
}

Status MayCreateIn(const FolderHandle& folder, std::string_view operation, std::string_view shown) {
  // Write and search permission on the folder, as the effective user, and a
  // file system mounted read-only: what mkdirat and openat would be refused for.
  if (::faccessat(fdOf(folder), ".", W_OK | X_OK, AT_EACCESS) == 0) return {};
  return SysError(operation, shown, errno);
}

bool HoldsExactly(const FolderHandle& folder, const std::string& name, const TargetState& seen,
                  std::string_view data) {
  // Judged by what the name showed first, so that a FIFO or a device is not
  // even opened; then again on the descriptor.
  const auto sameLength = [&](const struct stat& st) {
    return S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) == data.size();
  };
  if (seen.regularLength != data.size()) return false;
  struct stat st {};
  const int fd = ::openat(fdOf(folder), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool same = ::fstat(fd, &st) == 0 && sameLength(st);
  char buffer[65536];
  std::size_t at = 0;
  while (same) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The end must come where the bytes do: a file that grew meanwhile differs.
      same = n == 0 && at == data.size();
      break;
    }
    const auto got = static_cast<std::size_t>(n);
    same = got <= data.size() - at && std::memcmp(buffer, data.data() + at, got) == 0;
    at += got;
  }
  ::close(fd);
  return same;
}

// ---- The temporary file

TempFile::~TempFile() {
  if (file_ >= 0) ::close(static_cast<int>(file_));
  // live_ removes the name, unless the rename took it.
}

Status TempFile::Create(const FolderHandle& folder, std::string_view folderShown, std::string_view prefix,
                        bool ownerOnly, std::optional<std::uint32_t> keptMode) {
  // A flag and a plain mode rather than the optional: GCC 12 at -O2 warns that
  // the optional's value may be read uninitialised inside the loop.
  const bool keeps = !ownerOnly && keptMode.has_value();
  const auto kept = static_cast<mode_t>(keeps ? *keptMode : 0);
  for (int attempt = 0; attempt < 10000; ++attempt) {
    const std::string name = std::string(prefix) + std::to_string(randomNumber());
    // Owner-only until it has the mode it keeps, which may be narrower than
    // the umask's: no one else opens it meanwhile.
    const auto fd = live_.Create(folder, name, ownerOnly || keeps);
    if (fd >= 0) {
      // Best effort, as the content matters more.
      if (keeps) (void)::fchmod(static_cast<int>(fd), kept);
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
  if (const int err = writeAll(static_cast<int>(file_), data); err != 0) return SysError("write", shown_, err);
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
  const int folderFd = fdOf(*folder_);
  if (::renameat(folderFd, name_.c_str(), folderFd, name.c_str()) != 0) {
    return Fail("rename " + shown_ + " " + std::string(targetShown) + ": " + std::strerror(errno));
  }
  live_.Forget();
  return {};
}

// ---- The direct write

Status WriteDirect(const FolderHandle& folder, const std::string& name, std::string_view shown, std::string_view data,
                   const Error& renameError) {
  if (QuittingHasBegun()) return std::unexpected(renameError);
  const int folderFd = fdOf(folder);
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
  bool written = writeAll(fd, data) == 0 && ::ftruncate(fd, length) == 0 && SyncToStableStorage(fd) == 0;
  written = (::close(fd) == 0) && written;
  if (written) return {};
  if (created) {
    ::unlinkat(folderFd, name.c_str(), 0);
    return std::unexpected(renameError);
  }
  return Fail(renameError.text + " (direct write failed: " + std::string(shown) + " may be damaged)");
}

// ---- Reading

Result<FileReader> FileReader::Open(const std::string& path) {
  // O_NONBLOCK: opening a FIFO that no one writes to returns at once, for the check that follows.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return SysError("open", path, errno);
  return FileReader(fd, path);
}

FileReader::~FileReader() {
  if (native_ >= 0) ::close(static_cast<int>(native_));
}

Result<std::optional<std::uint64_t>> FileReader::RegularLength() const {
  struct stat st {};
  if (::fstat(static_cast<int>(native_), &st) != 0) return SysError("stat", path_, errno);
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

Result<std::size_t> FileReader::Read(std::span<char> buffer) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(native_), buffer.data(), buffer.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return SysError("read", path_, errno);
  }
}

}  // namespace vexlat::file
