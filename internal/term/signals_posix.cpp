#include "internal/term/signals_posix.hpp"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

#include "internal/term/exit_hook.hpp"
#include "internal/term/pipe_posix.hpp"

namespace term {
namespace {

// The pipe is made once and never closed, so a handler running during exit
// never writes to a descriptor that was reused.
std::atomic<int> writeFd{-1};
std::atomic<int> readFd{-1};

constexpr std::array<int, 3> kSignals = {SIGWINCH, SIGTERM, SIGINT};
// Written by the kernel in the call that installs the handler, so the handler
// can tell a signal that was ignored before it.
std::array<struct sigaction, 3> previous{};
std::array<bool, 3> routed{};  // a signal ignored at start (nohup, a background job) stays ignored

bool ignoredAtStart(int sig) {
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    if (kSignals[i] == sig) return previous[i].sa_handler == SIG_IGN;
  }
  return false;
}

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
  // Came in the instant before an ignored signal was put back to ignored.
  if (ignoredAtStart(sig)) return;
  int savedErrno = errno;
  // Both end the run: what must not outlive the process goes now, before the
  // loop gets to it, in case it never does.
  if (sig == SIGTERM || sig == SIGINT) RunExitHook();
  int fd = writeFd.load(std::memory_order_relaxed);
  if (fd >= 0) {
    auto byte = static_cast<unsigned char>(sig);
    ssize_t ignored = write(fd, &byte, 1);
    (void)ignored;
  }
  errno = savedErrno;
}

}  // namespace

SignalPipe::SignalPipe() {
  if (!makePipe()) return;
  unsigned char stale[64];
  while (readSome(stale, sizeof stale) > 0) {
  }
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    // One call sets the handler and reads the one before; an ignored signal goes back.
    sigaction(kSignals[i], &action, &previous[i]);
    routed[i] = previous[i].sa_handler != SIG_IGN;
    if (!routed[i]) sigaction(kSignals[i], &previous[i], nullptr);
  }
  installed_ = true;
}

SignalPipe::~SignalPipe() {
  if (!installed_) return;
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    if (routed[i]) sigaction(kSignals[i], &previous[i], nullptr);
  }
}

bool SignalPipe::Ok() const { return installed_; }
int SignalPipe::ReadFd() const { return readFd.load(); }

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
