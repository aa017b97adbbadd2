#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "internal/core/error.hpp"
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
  // folder as written, for the texts of errors.
  Status Create(int folderFd, std::string_view folderShown, std::string_view prefix);
  Status Write(std::string_view data);
  // Set on the open file, so that no link swapped in by name meanwhile is followed.
  void SetMode(mode_t mode);
  Status Sync();
  Status Close();  // never closes twice, even when closing fails
  // Renames it onto `name` in its own folder (shown as `targetShown`).
  Status RenameTo(const std::string& name, std::string_view targetShown);

 private:
  LiveTemporary live_;
  int folderFd_ = -1;
  int fd_ = -1;
  std::string name_;
  std::string shown_;
};

}  // namespace vexlat::file
