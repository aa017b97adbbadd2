#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "internal/core/domain/quoted.hpp"
#include "internal/core/error.hpp"
#include "internal/core/file/live_temporaries.hpp"

// What differs between systems in reaching the disk, behind small opaque
// types: one source file per system (disk_posix.cpp, disk_windows.cpp), chosen
// by the build. file.cpp holds the flow of each write and read over it, the
// same everywhere.
namespace vexlat::file {

// ---- Paths and the texts of their errors

// The longest path (less one) and the longest element the system takes, in
// bytes. Windows counts UTF-16 units, never more than the bytes of UTF-8.
extern const std::size_t kPathMax;
extern const std::size_t kNameMax;

// A UTF-8 path as std::filesystem takes it on every system: from a char8_t
// string, so that Windows does not read the bytes in its ANSI code page.
inline std::filesystem::path FsPath(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// `folder` as written ("" or "." for the working folder, with or without a
// final "/") followed by `name`, for the texts of errors.
inline std::string ShownPath(std::string_view folder, std::string_view name) {
  if (folder.empty() || folder == ".") return std::string(name);
  std::string shown(folder);
  if (shown.back() != '/') shown.push_back('/');
  return shown.append(name);
}

// Errors of the system read "<operation> <path>: <reason>"; the path's line
// breaks escaped, as it may hold a name the service chose.
inline std::unexpected<Error> SysError(std::string_view op, std::string_view path, int err) {
  return Fail(std::string(op) + " " + domain::EscapedLineBreaks(path) + ": " + std::strerror(err));
}

// The refusal of `target` because `link` (both as shown) is a symbolic link.
inline std::unexpected<Error> RefuseLink(std::string_view target, std::string_view link) {
  return Fail("Refusing to write the file " + domain::Quoted(target) + ": " + domain::Quoted(link) +
              " is a symbolic link, which is never followed");
}

// ---- Folders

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

// Opens `folder` by path ("" and "." name the working folder), first creating
// it and its missing parents (0755 less the umask) when `create` is set. Links
// on its way are followed: the folder is the user's own choice.
Result<FolderHandle> OpenFolder(std::string_view folder, bool create);

// Walks from `start` (shown in errors as `startShown`) down `folders`, one
// element each, without following any symbolic link (or, on Windows, any
// reparse point: a junction as well), making the missing ones (0755 less the
// umask), and returns the last. A link on the way refuses the write of
// `target` (shown in the error).
Result<FolderHandle> WalkBelow(const FolderHandle& start, std::string_view startShown,
                               std::span<const std::string> folders, std::string_view target);

// ---- Writing

// What stands at `name` in `folder`, seen once without following a link: all
// that the write of a file there asks of it before it begins, from one look.
struct TargetState {
  bool present = false;  // anything at all stands there
  bool folder = false;   // a folder (not a link to one)
  // A symbolic link (a reparse point on Windows), which the rename would
  // replace rather than follow: it is the user's, and left alone.
  bool link = false;
  // The length of a regular file; nothing when there is none, or something else.
  std::optional<std::uint64_t> regularLength;
  // The permission bits that a file replacing this regular one keeps (POSIX),
  // set-user and set-group bits dropped: they never pass to content the service sent.
  std::optional<std::uint32_t> keptMode;
};
TargetState StateOf(const FolderHandle& folder, const std::string& name);

// Whether this process may make a file or a folder in `folder`, asked without
// making one: none when it may, else the system's answer as "<operation>
// <shown>: <reason>" (no permission, a read-only file system). Where only a
// try can tell (Windows' access lists), it may.
Status MayCreateIn(const FolderHandle& folder, std::string_view operation, std::string_view shown);

// Whether the regular file `name` in `folder`, seen as `seen`, already holds
// exactly `data`, so that writing it again can be skipped. Only a regular file
// of the same length is opened, without following a link and without blocking
// (a FIFO or a device is never read), and judged again on what was opened, in
// case another file took the name meanwhile; then its bytes are compared in
// chunks. False when it is absent, anything else, or cannot be read: the write
// then goes on as always.
bool HoldsExactly(const FolderHandle& folder, const std::string& name, const TargetState& seen,
                  std::string_view data);

// An exclusively created temporary file in an open folder, listed among the
// live temporaries while it exists; closed and removed when it goes out of
// scope unless it was renamed. The folder must stay open while it lives.
class TempFile {
 public:
  TempFile() = default;
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // `prefix` is the name pattern without its final "*", which becomes a random
  // number; a name already taken is replaced by another. `folderShown` is the
  // folder as written, for the texts of errors. An owner-only file stays
  // readable by its owner alone (0600; on Windows a protected access list with
  // the one user); any other is made as any new file is (0666 less the umask;
  // on Windows the folder's inherited access list) or, given `keptMode` (from
  // the TargetState of the file it will replace), gets those permission bits
  // (POSIX), so that a replaced file keeps its mode.
  Status Create(const FolderHandle& folder, std::string_view folderShown, std::string_view prefix, bool ownerOnly,
                std::optional<std::uint32_t> keptMode = std::nullopt);
  Status Write(std::string_view data);
  Status Sync();
  // Never closes twice, even when closing fails. Windows keeps the handle
  // until the rename, which works on it, and closes it then.
  Status Close();
  // Renames it onto `name` in its own folder (shown as `targetShown`).
  Status RenameTo(const std::string& name, std::string_view targetShown);

 private:
  LiveTemporary live_;
  const FolderHandle* folder_ = nullptr;
  std::intptr_t file_ = -1;
  std::string name_;
  std::string shown_;
};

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

// What differs between the POSIX systems under the writes above, for
// disk_posix.cpp (storage_posix.cpp, storage_macos.cpp).
// Reserves the first `length` bytes of the open file `fd` without changing
// what it holds, so that a later write of that length cannot run out of space.
// 0 on success, and where the system or the file system cannot reserve (the
// writes then find out); otherwise the error number (ENOSPC, EFBIG, ...).
int ReserveSpace(int fd, std::int64_t length) noexcept;
// Flushes `fd` to stable storage; 0 or -1 with errno.
int SyncToStableStorage(int fd) noexcept;

// ---- Reading

// A file opened for reading by its path (links followed: the path is the
// user's), without blocking, so that opening a FIFO no one writes to returns
// at once and the file can be judged on the open descriptor or handle before
// anything is read. Closed when it goes out of scope.
class FileReader {
 public:
  // Errors: "open <path>: <reason>".
  static Result<FileReader> Open(const std::string& path);

  FileReader(FileReader&& other) noexcept
      : native_(std::exchange(other.native_, -1)), path_(std::move(other.path_)) {}
  FileReader& operator=(FileReader&&) = delete;
  FileReader(const FileReader&) = delete;
  ~FileReader();

  // The length of the file when it is a regular one; nothing when it is
  // something else (a FIFO, a device, a folder). Errors: "stat <path>: <reason>".
  Result<std::optional<std::uint64_t>> RegularLength() const;

  // Reads at most `buffer.size()` bytes; 0 at the end. Errors: "read <path>: <reason>".
  Result<std::size_t> Read(std::span<char> buffer);

 private:
  FileReader(std::intptr_t native, std::string path) : native_(native), path_(std::move(path)) {}

  std::intptr_t native_ = -1;
  std::string path_;
};

}  // namespace vexlat::file
