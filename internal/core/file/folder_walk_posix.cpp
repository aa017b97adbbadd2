#include "internal/core/file/folder_walk.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "internal/core/file/sys_error.hpp"

namespace vexlat::file {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

int fdOf(const FolderHandle& folder) { return static_cast<int>(folder.Native()); }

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

}  // namespace

const std::size_t kPathMax = PATH_MAX;
const std::size_t kNameMax = NAME_MAX;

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

Result<FolderHandle> WalkBelow(const FolderHandle& start, std::string_view startShown, std::string_view folders,
                               std::string_view target) {
  FolderHandle current(::dup(fdOf(start)), start.Path());
  if (current.Native() < 0) return SysError("open", startShown.empty() ? "." : startShown, errno);
  std::string shown(startShown);
  while (!folders.empty()) {
    const std::string element = TakeFirstElement(folders);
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

bool IsLinkIn(const FolderHandle& folder, const std::string& name) {
  struct stat st {};
  return ::fstatat(fdOf(folder), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace vexlat::file
