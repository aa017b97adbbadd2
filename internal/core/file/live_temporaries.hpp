#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

// The process-wide list of temporary files that exist on disk right now, so
// that every way out of the process (a quit, a signal, a crash) can remove
// them: a copy of vexlat.json left behind holds the API key. The list has a
// fixed size and is read without locks, so that a signal handler may walk it.
namespace vexlat::file {

// Async-signal-safe: unlinks every live temporary name (unlinkat in the folder
// it was made in). Call BeginQuitting first, so that no new one appears.
void RemoveLiveTemporaries() noexcept;

// Async-signal-safe: from now on no temporary file is created and no write
// falls back to a direct write of its target. It cannot be undone.
void BeginQuitting() noexcept;

bool QuittingHasBegun() noexcept;

// How many temporary files may exist at once (the program writes one at a
// time; the rest is room for tests and a second writer), and the longest name.
inline constexpr std::size_t kMaxLiveTemporaries = 16;
inline constexpr std::size_t kMaxTemporaryName = 32;

// One listed temporary file: created exclusively in a folder descriptor that
// must stay open while it is listed, removed by name when it goes out of scope
// unless Forget() was called (it was renamed onto its target).
class LiveTemporary {
 public:
  LiveTemporary() = default;
  ~LiveTemporary();
  LiveTemporary(const LiveTemporary&) = delete;
  LiveTemporary& operator=(const LiveTemporary&) = delete;

  // Lists `name`, then creates it in `folderFd` with open(O_CREAT | O_EXCL | O_NOFOLLOW | `flags`)
  // and `mode`. Returns the descriptor, or -1 with errno: EEXIST (the name is
  // taken), ECANCELED (quitting has begun), EAGAIN (the list is full),
  // ENAMETOOLONG (longer than kMaxTemporaryName - 1), or open's own.
  int Create(int folderFd, std::string_view name, int flags, mode_t mode) noexcept;

  // Takes the name off the list without removing it (it has been renamed).
  void Forget() noexcept;

 private:
  int slot_ = -1;
};

}  // namespace vexlat::file
