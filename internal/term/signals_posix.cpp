#include "internal/term/signals_posix.hpp"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

#include "internal/sys/signals_posix.hpp"
#include "internal/term/exit_hook.hpp"
#include "internal/term/pipe_posix.hpp"

namespace term {
namespace {

// The pipe is made once and never closed, so a handler running during exit
// never writes to a descriptor that was reused.
std::atomic<int> writeFd{-1};
std::atomic<int> readFd{-1};

// The runtime's own signals first: a resize, and the two that end the run as
// a quit or a failure; then the program's stop signals. Filled before the
// handlers are put in place and read only by them until they are gone again.
constexpr std::size_t kMostSignals = 32;
std::array<sys::SignalSlot, kMostSignals> slots{};
std::size_t slotCount = 0;
std::atomic<int> stopSignal{0};

std::span<sys::SignalSlot> routedSlots() { return std::span(slots).first(slotCount); }

bool makePipe() {
  static const bool made = [] {
    int fds[2];
    if (!MakeNonBlockingPipe(fds)) return false;
    readFd.store(fds[0]);
    writeFd.store(fds[1]);
    return true;
  }();
  return made;
}

void onSignal(int sig) {
  if (sys::IgnoredAtStart(routedSlots(), sig)) return;
  int savedErrno = errno;
  // Each of these ends the run: what must not outlive the process goes now,
  // before the loop gets to it, in case it never does.
  if (sig != SIGWINCH) RunExitHook();
  if (sig != SIGWINCH && sig != SIGTERM && sig != SIGINT) {
    int none = 0;
    stopSignal.compare_exchange_strong(none, sig);
  }
  int fd = writeFd.load(std::memory_order_relaxed);
  if (fd >= 0) {
    auto byte = static_cast<unsigned char>(sig);
    ssize_t ignored = write(fd, &byte, 1);
    (void)ignored;
  }
  errno = savedErrno;
}

}  // namespace

bool SignalPipe::Route(std::span<const int> stopSignals) {
  if (!makePipe()) return false;
  unsigned char stale[64];
  while (readSome(stale, sizeof stale) > 0) {
  }
  stopSignal.store(0);
  slotCount = 0;
  for (int sig : {SIGWINCH, SIGTERM, SIGINT}) slots[slotCount++].number = sig;
  for (int sig : stopSignals) {
    if (slotCount < kMostSignals && sig != SIGWINCH && sig != SIGTERM && sig != SIGINT) slots[slotCount++].number = sig;
  }
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sys::Route(routedSlots(), action);
  routed_ = true;
  return true;
}

SignalPipe::~SignalPipe() {
  if (routed_) sys::Unroute(routedSlots());
}

int SignalPipe::ReadFd() const { return readFd.load(); }
int SignalPipe::StopSignal() const { return stopSignal.load(); }

long SignalPipe::readSome(unsigned char* buf, unsigned long size) const {
  int fd = readFd.load();
  if (fd < 0) return -1;
  while (true) {
    ssize_t n = read(fd, buf, size);
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

}  // namespace term
