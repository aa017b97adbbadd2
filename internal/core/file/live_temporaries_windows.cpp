#include <windows.h>

#include <array>
#include <atomic>
#include <cerrno>

#include "internal/core/file/disk.hpp"
#include "internal/core/file/live_temporaries.hpp"
#include "internal/core/file/windows_file.hpp"

// Windows has no signals to interrupt a writer: the removal runs on the console
// control handler's thread or in the unhandled exception filter. It removes by
// the open handle (the name goes when the last handle closes, at the latest
// when the process ends), under the list's lock, so that no handle is closed
// under it and no rename of a file it marked is begun.
namespace vexlat::file {
namespace {

std::atomic_flag busy = ATOMIC_FLAG_INIT;
thread_local int heldHere = 0;  // how many ListLocks this thread holds
std::array<HANDLE, kMaxLiveTemporaries> files{};  // guarded by busy
std::atomic<bool> quitting{false};

// The removal waits this long for a writer, then goes on without the lock: the
// writer may be the crashing thread itself.
constexpr int kLockWaits = 100;

int fail(DWORD error, int err) noexcept {
  errno = err;
  SetLastError(error);
  return -1;
}

}  // namespace

ListLock::ListLock() noexcept {
  if (heldHere++ > 0) return;
  while (busy.test_and_set(std::memory_order_acquire)) Sleep(0);
}

ListLock::~ListLock() {
  if (--heldHere == 0) busy.clear(std::memory_order_release);
}

void BeginQuitting() noexcept { quitting.store(true); }

bool QuittingHasBegun() noexcept { return quitting.load(); }

void RemoveLiveTemporaries() noexcept {
  const DWORD savedError = GetLastError();
  // Held here already: the crash came from inside; the list is this thread's own.
  bool locked = false;
  for (int wait = 0; heldHere == 0 && wait < kLockWaits && !locked; ++wait) {
    locked = !busy.test_and_set(std::memory_order_acquire);
    if (!locked) Sleep(1);
  }
  for (HANDLE file : files) {
    if (file != nullptr) RemoveWhenClosed(file);
  }
  if (locked) busy.clear(std::memory_order_release);
  SetLastError(savedError);
}

std::intptr_t LiveTemporary::Create(const FolderHandle& folder, std::string_view name, bool ownerOnly) noexcept {
  if (slot_ >= 0) return fail(ERROR_INVALID_PARAMETER, EINVAL);
  if (name.size() >= kMaxTemporaryName || name.find('\0') != std::string_view::npos) {
    return fail(ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG);
  }
  OwnerOnlySecurity ownerOnlySecurity;
  // Better no file than a copy of the key that others may read.
  if (ownerOnly && ownerOnlySecurity.Get() == nullptr) return fail(GetLastError(), EACCES);
  // By its path: the folders on the way are held open and cannot be swapped.
  const std::wstring path = Wide(InFolder(folder.Path(), name));
  const ListLock lock;
  if (quitting.load()) return fail(ERROR_OPERATION_ABORTED, ECANCELED);
  std::size_t slot = 0;
  while (slot < files.size() && files[slot] != nullptr) ++slot;
  if (slot == files.size()) return fail(ERROR_TOO_MANY_OPEN_FILES, EAGAIN);
  // CREATE_NEW never opens what exists, a link included; DELETE, to remove it by this handle.
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, ownerOnly ? ownerOnlySecurity.Get() : nullptr,
                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const int err = ErrnoOf(error);
    return fail(error, err != 0 ? err : EIO);
  }
  files[slot] = file;
  slot_ = static_cast<int>(slot);
  return reinterpret_cast<std::intptr_t>(file);
}

void LiveTemporary::Forget() noexcept {
  if (slot_ < 0) return;
  const ListLock lock;
  files[static_cast<std::size_t>(slot_)] = nullptr;
  slot_ = -1;
}

LiveTemporary::~LiveTemporary() {
  if (slot_ < 0) return;
  const ListLock lock;
  HANDLE& file = files[static_cast<std::size_t>(slot_)];
  RemoveWhenClosed(file);
  CloseHandle(file);
  file = nullptr;
}

}  // namespace vexlat::file
