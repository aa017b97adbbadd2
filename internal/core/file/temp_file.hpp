#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/core/error.hpp"
#include "internal/core/file/folder_walk.hpp"
#include "internal/core/file/live_temporaries.hpp"

namespace vexlat::file {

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
  // on Windows the folder's inherited access list) or, when `replacing` names
  // a file in the folder, gets that file's permission bits (POSIX), so that a
  // replaced file keeps its mode.
  Status Create(const FolderHandle& folder, std::string_view folderShown, std::string_view prefix, bool ownerOnly,
                const std::string& replacing = {});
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

}  // namespace vexlat::file
