#include "internal/core/file/live_temporaries.hpp"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>

namespace vexlat::file {
namespace {

// A slot's word holds its state in the low two bits and a generation above
// them, so that a reader can tell a slot that was freed and taken again while
// it copied the name.
enum : std::uint32_t { kFree = 0, kClaimed = 1, kLive = 2, kStateMask = 3, kGenerationStep = 4 };

struct Slot {
  std::atomic<std::uint32_t> word{kFree};
  std::atomic<int> folderFd{-1};
  std::array<std::atomic<char>, kMaxTemporaryName> name{};
};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
                  std::atomic<char>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "signal handlers read the list");

std::array<Slot, kMaxLiveTemporaries> slots;
std::atomic<bool> quitting{false};

std::uint32_t stateOf(std::uint32_t word) { return word & kStateMask; }

void release(Slot& slot) {
  const std::uint32_t word = slot.word.load(std::memory_order_relaxed);
  slot.word.store((word & ~kStateMask) + kGenerationStep, std::memory_order_release);
}

// A slot is claimed only while its file is being created: a quit waits that
// long, within a bound, as the creating thread may be the one it interrupted.
constexpr int kClaimWaits = 100;
void pause1ms() {
  timespec oneMs{0, 1'000'000};
  nanosleep(&oneMs, nullptr);
}

}  // namespace

void BeginQuitting() noexcept { quitting.store(true); }

bool QuittingHasBegun() noexcept { return quitting.load(); }

void RemoveLiveTemporaries() noexcept {
  const int savedErrno = errno;
  int waitsLeft = kClaimWaits;
  for (Slot& slot : slots) {
    std::uint32_t word = slot.word.load(std::memory_order_acquire);
    while (stateOf(word) == kClaimed && waitsLeft > 0) {
      --waitsLeft;
      pause1ms();
      word = slot.word.load(std::memory_order_acquire);
    }
    // Still claimed after the wait: the creating thread is most likely the one
    // this handler interrupted, stopped between its open and marking the slot
    // live, so the file may exist; its name and folder were set before the open.
    if (stateOf(word) == kFree) continue;
    char name[kMaxTemporaryName];
    for (std::size_t i = 0; i < kMaxTemporaryName; ++i) name[i] = slot.name[i].load(std::memory_order_relaxed);
    name[kMaxTemporaryName - 1] = '\0';
    const int folderFd = slot.folderFd.load(std::memory_order_relaxed);
    // Freed or taken again while the name was copied: its owner has dealt with
    // it. Claimed turning live is the same file.
    const std::uint32_t now = slot.word.load(std::memory_order_acquire);
    if ((now & ~kStateMask) != (word & ~kStateMask) || stateOf(now) == kFree) continue;
    (void)unlinkat(folderFd, name, 0);
  }
  errno = savedErrno;
}

std::intptr_t LiveTemporary::Create(const FolderHandle& folder, std::string_view name, bool ownerOnly) noexcept {
  const int folderFd = static_cast<int>(folder.Native());
  if (slot_ >= 0) {
    errno = EINVAL;
    return -1;
  }
  if (name.size() >= kMaxTemporaryName || name.find('\0') != std::string_view::npos) {
    errno = ENAMETOOLONG;
    return -1;
  }
  if (quitting.load()) {
    errno = ECANCELED;
    return -1;
  }
  for (std::size_t i = 0; i < slots.size() && slot_ < 0; ++i) {
    std::uint32_t word = slots[i].word.load(std::memory_order_relaxed);
    if (stateOf(word) == kFree &&
        slots[i].word.compare_exchange_strong(word, (word & ~kStateMask) | kClaimed)) {
      slot_ = static_cast<int>(i);
    }
  }
  if (slot_ < 0) {
    errno = EAGAIN;
    return -1;
  }
  Slot& slot = slots[static_cast<std::size_t>(slot_)];
  slot.folderFd.store(folderFd, std::memory_order_relaxed);
  for (std::size_t i = 0; i < kMaxTemporaryName; ++i) {
    slot.name[i].store(i < name.size() ? name[i] : '\0', std::memory_order_relaxed);
  }
  // Listed before it exists, and checked again once it exists: a quit that
  // began meanwhile either finds it listed (it waits while the slot is
  // claimed) or is seen here, so no file outlives the quit.
  const auto giveUp = [&](int err) {
    release(slot);
    slot_ = -1;
    errno = err;
    return -1;
  };
  if (quitting.load()) return giveUp(ECANCELED);
  char path[kMaxTemporaryName];
  name.copy(path, name.size());
  path[name.size()] = '\0';
  // A file for all gets what any new file gets, 0666 less the umask.
  const int fd = openat(folderFd, path, O_WRONLY | O_CLOEXEC | O_CREAT | O_EXCL | O_NOFOLLOW, ownerOnly ? 0600 : 0666);
  if (fd < 0) return giveUp(errno);
  if (quitting.load()) {
    (void)unlinkat(folderFd, path, 0);
    (void)close(fd);
    return giveUp(ECANCELED);
  }
  slot.word.store((slot.word.load(std::memory_order_relaxed) & ~kStateMask) | kLive, std::memory_order_release);
  return fd;
}

void LiveTemporary::Forget() noexcept {
  if (slot_ < 0) return;
  release(slots[static_cast<std::size_t>(slot_)]);
  slot_ = -1;
}

LiveTemporary::~LiveTemporary() {
  if (slot_ < 0) return;
  Slot& slot = slots[static_cast<std::size_t>(slot_)];
  char name[kMaxTemporaryName];
  for (std::size_t i = 0; i < kMaxTemporaryName; ++i) name[i] = slot.name[i].load(std::memory_order_relaxed);
  (void)unlinkat(slot.folderFd.load(std::memory_order_relaxed), name, 0);
  release(slot);
}

}  // namespace vexlat::file
