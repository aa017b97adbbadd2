#include "internal/tui/controller/stop_signals.hpp"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>

#include "internal/core/file/live_temporaries.hpp"

namespace vexlat::tui::controller {
namespace {

constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

std::atomic<bool> stopping{false};

// Runs on whichever thread the signal reached, maybe while the pull is inside
// a request or a write: only async-signal-safe calls, and one cleanup only.
void onStop(int sig) {
  if (stopping.exchange(true)) {
    for (;;) pause();  // another thread is already ending the process
  }
  file::BeginQuitting();  // first, so that no temporary file appears after the removal
  file::RemoveLiveTemporaries();
  _exit(128 + sig);
}

}  // namespace

void InstallStopSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);

  struct sigaction stop {};
  stop.sa_handler = onStop;
  sigemptyset(&stop.sa_mask);
  for (int sig : kStopSignals) sigaddset(&stop.sa_mask, sig);
  for (int sig : kStopSignals) {
    struct sigaction previous {};
    sigaction(sig, nullptr, &previous);
    if (sig == SIGHUP && previous.sa_handler == SIG_IGN) continue;  // started under nohup: the pull goes on
    sigaction(sig, &stop, nullptr);
  }
}

}  // namespace vexlat::tui::controller
