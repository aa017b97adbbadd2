#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "internal/core/file/folder_walk.hpp"

// The process-wide list of temporary files that exist on disk right now, so
// that every way out of the process (a quit, a signal, a crash) can remove
// them: a copy of vexlat.json left behind holds the API key. The list has a
// fixed size and is read without locks, so that a signal handler may walk it.
namespace vexlat::file {

// Async-signal-safe: removes every live temporary file (unlinkat in the folder
// it was made in; on Windows by its open handle, the name going when the
// process ends). Call BeginQuitting first, so that no new one appears.
void RemoveLiveTemporaries() noexcept;

// Async-signal-safe: from now on no temporary file is created and no write
// falls back to a direct write of its target. It cannot be undone.
void BeginQuitting() noexcept;

bool QuittingHasBegun() noexcept;

// Async-signal-safe: every way out of the process calls this, so that the
// writes still in flight end (none falls back to writing its target directly,
// as quitting does not wait for them) and no temporary file outlives the
// process. Quitting begins first, so that none appears after the removal.
inline void AbandonWrites() noexcept {
  BeginQuitting();
  RemoveLiveTemporaries();
}

// How many temporary files may exist at once (the program writes one at a
// time; the rest is room for tests and a second writer), and the longest name.
inline constexpr std::size_t kMaxLiveTemporaries = 16;
inline constexpr std::size_t kMaxTemporaryName = 32;

// One listed temporary file: created exclusively in an open folder that must
// stay open while it is listed, removed when it goes out of scope unless
// Forget() was called (it was renamed onto its target).
class LiveTemporary {
 public:
  LiveTemporary() = default;
  ~LiveTemporary();
  LiveTemporary(const LiveTemporary&) = delete;
  LiveTemporary& operator=(const LiveTemporary&) = delete;

  // Lists `name`, then creates it for writing in `folder`, exclusively and never
  // through a link, readable by its owner only (0600, or on Windows a protected
  // access list for the current user) or, without `ownerOnly`, as any new file
  // (0666 less the umask; on Windows the folder's inherited list). Returns the
  // descriptor (POSIX; the caller closes it) or the handle (Windows; it belongs
  // to this object until Forget()), or -1 with errno: EEXIST (the name is
  // taken), ECANCELED (quitting has begun), EAGAIN (the list is full),
  // ENAMETOOLONG (longer than kMaxTemporaryName - 1), or the system's own
  // (on Windows GetLastError() tells it).
  std::intptr_t Create(const FolderHandle& folder, std::string_view name, bool ownerOnly = true) noexcept;

  // Takes the name off the list without removing it (it has been renamed); on
  // Windows the handle becomes the caller's to close.
  void Forget() noexcept;

 private:
  int slot_ = -1;
};

}  // namespace vexlat::file
