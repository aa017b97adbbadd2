#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "internal/core/error.hpp"

namespace vexlat::file {

// An open folder, closed when it goes out of scope: a descriptor on POSIX, a
// handle on Windows, behind one integer that only the system's own files read.
// `Path()` is the path it was opened by, for the calls that take one. Windows
// keeps the folders above it (up to where the walk began) open with it, so
// that none of them can be renamed or replaced meanwhile.
class FolderHandle {
 public:
  FolderHandle() = default;
  FolderHandle(std::intptr_t native, std::string path, std::unique_ptr<FolderHandle> parent = nullptr)
      : native_(native), path_(std::move(path)), parent_(std::move(parent)) {}
  FolderHandle(FolderHandle&& other) noexcept
      : native_(std::exchange(other.native_, -1)), path_(std::move(other.path_)), parent_(std::move(other.parent_)) {}
  FolderHandle& operator=(FolderHandle&& other) noexcept {
    if (this != &other) {
      close();
      native_ = std::exchange(other.native_, -1);
      path_ = std::move(other.path_);
      parent_ = std::move(other.parent_);
    }
    return *this;
  }
  ~FolderHandle() { close(); }
  std::intptr_t Native() const { return native_; }
  const std::string& Path() const { return path_; }

 private:
  void close() noexcept;  // per system

  std::intptr_t native_ = -1;
  std::string path_;
  std::unique_ptr<FolderHandle> parent_;
};

// The longest path (less one) and the longest element the system takes, in
// bytes. Windows counts UTF-16 units, never more than the bytes of UTF-8.
extern const std::size_t kPathMax;
extern const std::size_t kNameMax;

// Opens `folder` by path ("" and "." name the working folder), first creating
// it and its missing parents (0755 less the umask) when `create` is set. Links
// on its way are followed: the folder is the user's own choice.
Result<FolderHandle> OpenFolder(std::string_view folder, bool create);

// Walks from `start` (shown in errors as `startShown`) down the folders of
// `folders` ("a/b"; "" for none) without following any symbolic link (or, on
// Windows, any reparse point: a junction as well), making the missing ones
// (0755 less the umask), and returns the last. A link on the way refuses the
// write of `target` (shown in the error).
Result<FolderHandle> WalkBelow(const FolderHandle& start, std::string_view startShown, std::string_view folders,
                               std::string_view target);

// The refusal of `target` because `link` (both as shown) is a symbolic link.
std::unexpected<Error> RefuseLink(std::string_view target, std::string_view link);

// Whether `name` in `folder` is itself a link (a reparse point on Windows),
// which the rename would replace rather than follow: it is the user's, and left alone.
bool IsLinkIn(const FolderHandle& folder, const std::string& name);

// The fallback when the rename of a finished temporary file onto `name` in
// `folder` failed with `renameError` (a target mounted in place, or held open
// by another program on Windows): the bytes go straight into the regular file,
// never through a link, without emptying it first (its length is reserved,
// then it is written over and cut to the new length), so that running out of
// space leaves the previous content whole. A file made here and not finished
// is removed. Any failure returns the rename's error, followed by
// " (direct write failed: <shown> may be damaged)" when the previous content
// was touched. Nothing is written once quitting has begun.
Status WriteDirect(const FolderHandle& folder, const std::string& name, std::string_view shown,
                   std::string_view data, const Error& renameError);

}  // namespace vexlat::file
