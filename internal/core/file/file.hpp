#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/domain/json.hpp"
#include "internal/core/error.hpp"

namespace vexlat::file {

// True when something exists at `path` (symbolic links followed).
Result<bool> Exists(const std::string& path);

// Writes `json` atomically to `path` (hidden temp file ".json-*" beside it,
// 0600, listed among the live temporaries, flushed, renamed).
Status WriteJsonTextFile(const std::string& path, std::string_view json);

template <class T>
Status CreateFormatedJsonFile(const std::string& path, const T& value) {
  auto text = domain::WriteIndented(value);
  if (!text) return std::unexpected(text.error());
  return WriteJsonTextFile(path, *text);
}

// Reads `path` whole when it is a regular file of at most `maxBytes`: it is
// opened without blocking and checked on the open descriptor, so a FIFO or a
// device (a link to /dev/zero) is refused instead of waited on or read for
// ever. Refusals: "<path> is not a regular file", "<path> is larger than <limitText>".
Result<std::string> GetDataFromFile(const std::string& path, std::size_t maxBytes, std::string_view limitText);

// What SaveBase64ToFile did with the file.
enum class Saved {
  Written,    // made or replaced
  Unchanged,  // it already held the bytes: left as it was (its inode, times and mode)
};

// The folders one pull writes into, each opened (and made when missing) once
// for the whole pull rather than once per file: the containing folders, and
// the last few folders below them (a layout with a folder per language needs
// each once; holding them all would take a descriptor per language).
class PullFolders {
 public:
  PullFolders();
  ~PullFolders();
  PullFolders(const PullFolders&) = delete;
  PullFolders& operator=(const PullFolders&) = delete;

 private:
  struct Kept;
  std::unique_ptr<Kept> kept_;
  friend Result<Saved> SaveBase64ToFile(std::string_view, const std::string&, const std::vector<std::string>&,
                                 PullFolders*);
};

// Decodes bare base64 or a data URL and writes the bytes atomically to the
// path of `elements` below `containingFolder` (the elements as the pull's guard
// split and judged them, the last one the file's name): a new file gets 0666
// less the umask, a replaced one keeps its permission bits. The containing
// folder is used by its path as written ("" for the working folder) and made
// when missing; below it the folders are walked one by one without following
// any symbolic link (a link there, or at the file itself, refuses the write)
// and made when missing (0755 less the umask), and the file is written and
// renamed inside the last one, so that nothing swapped in meanwhile redirects
// it. An empty, "." or ".." element, or one holding a "/", is refused. A path
// the system would find too long is refused before the disk is touched. When
// the rename fails (a target mounted in place), the bytes are written straight
// into the file without emptying it first, unless quitting has begun. A
// regular file that already holds the bytes is not written at all, so that
// tools that watch times (make, a file watcher, rsync) see no change. With
// `folders`, the folders are taken from there (opened once for a whole pull).
Result<Saved> SaveBase64ToFile(std::string_view base64, const std::string& containingFolder,
                               const std::vector<std::string>& elements, PullFolders* folders = nullptr);

// What SaveBase64ToFile would refuse, for a pull that writes nothing: what it
// judges before the disk is touched (the payload decodes, the path is plain
// and within the system's limits), then CheckPlace. Nothing is made.
Status CheckBase64ToFile(std::string_view base64, const std::string& containingFolder,
                         const std::vector<std::string>& elements);

// What the disk would refuse of writing `bytes` at `elements` below
// `containingFolder`, found by looking along the write's way without making
// anything: a link on the way or at the target, something on the way that is
// not a folder, something at the target that is not a regular file, a folder
// to make or to write into where this process may not (a file that already
// holds the bytes needs neither). A full disk is not tried.
Status CheckPlace(const std::string& containingFolder, const std::vector<std::string>& elements,
                  std::string_view bytes);

}  // namespace vexlat::file
