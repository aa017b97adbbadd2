#pragma once

// What the Windows files of this folder share besides the helpers of every
// layer (internal/sys/windows.hpp): paths in folders, the texts of the system's
// errors for paths, and the owner-only access list. Windows only.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/sys/windows.hpp"

namespace vexlat::file {

// By their short names, as this folder's Windows files have always used them.
using sys::ErrnoOf;
using sys::Handle;
using sys::Wide;

// The path of `name` in `folder`, by the path the folder was opened with ("C:/"
// keeps its one separator).
std::string InFolder(const std::string& folder, std::string_view name);

// "<op> <path>: <reason>", as SysError, for the system error `error`.
std::unexpected<Error> WinError(std::string_view op, std::string_view path, DWORD error);

// The security of a file that only the current user may open: a protected
// access list (nothing inherited from the folder) with one entry, full control
// for the user the process runs as. Get() is null when it could not be made.
class OwnerOnlySecurity {
 public:
  OwnerOnlySecurity();
  SECURITY_ATTRIBUTES* Get() { return ready_ ? &attributes_ : nullptr; }

 private:
  std::vector<unsigned char> user_;  // TOKEN_USER and the SID after it
  std::vector<unsigned char> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
  bool ready_ = false;
};

// Marks the open file `file` (opened with DELETE access) to be removed when
// its last handle closes; false with GetLastError on failure.
bool RemoveWhenClosed(HANDLE file) noexcept;

}  // namespace vexlat::file

namespace vexlat::file {

// Holds the list of live temporary files while a file is made, renamed or
// closed, so that a removal from another thread never meets one halfway (nor a
// handle closed under it). A spin lock that a thread may take again: the
// removal may run on a thread that holds it (a crash inside), and only tries it
// for a bounded time.
class ListLock {
 public:
  ListLock() noexcept;
  ~ListLock();
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;
};

}  // namespace vexlat::file
