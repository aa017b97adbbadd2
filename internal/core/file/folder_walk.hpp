#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "internal/core/error.hpp"

namespace vexlat::file {

// An open folder, closed when it goes out of scope.
class FolderFd {
 public:
  FolderFd() = default;
  explicit FolderFd(int fd) : fd_(fd) {}
  FolderFd(FolderFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FolderFd& operator=(FolderFd&& other) noexcept;
  ~FolderFd();
  int Get() const { return fd_; }

 private:
  int fd_ = -1;
};

// Opens `folder` by path ("" and "." name the working folder), first creating
// it and its missing parents (0755 less the umask) when `create` is set. Links
// on its way are followed: the folder is the user's own choice.
Result<FolderFd> OpenFolder(std::string_view folder, bool create);

// Walks from `start` (shown in errors as `startShown`) down the folders of
// `folders` ("a/b"; "" for none) without following any symbolic link, making
// the missing ones (0755 less the umask), and returns the last. A link on the
// way refuses the write of `target` (shown in the error).
Result<FolderFd> WalkBelow(const FolderFd& start, std::string_view startShown, std::string_view folders,
                           std::string_view target);

// The refusal of `target` because `link` (both as shown) is a symbolic link.
std::unexpected<Error> RefuseLink(std::string_view target, std::string_view link);

}  // namespace vexlat::file
