#include "internal/app/stop_signals.hpp"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>

#include "internal/core/file/live_temporaries.hpp"

namespace vexlat::app {
namespace {

constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};
// A crash still ends as the crash it is, but leaves no temporary file behind.
constexpr std::array<int, 6> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

std::atomic<bool> stopping{false};

// Runs on whichever thread the signal reached, maybe while the pull is inside
// a request or a write: only async-signal-safe calls, and one cleanup only.
void onStop(int sig) {
  if (stopping.exchange(true)) {
    for (;;) pause();  // another thread is already ending the process
  }
  file::AbandonWrites();
  _exit(128 + sig);
}

void onCrash(int sig) {
  file::AbandonWrites();
  // The handler was reset on entry (SA_RESETHAND): the signal now does what it
  // would have done, a core dump where the system keeps one.
  raise(sig);
}

bool ignoredAtStart(int sig) {
  struct sigaction previous {};
  sigaction(sig, nullptr, &previous);
  return previous.sa_handler == SIG_IGN;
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
    // Ignored at start (nohup, a background job of a script): the pull goes on.
    if (ignoredAtStart(sig)) continue;
    sigaction(sig, &stop, nullptr);
  }

  struct sigaction crash {};
  crash.sa_handler = onCrash;
  crash.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&crash.sa_mask);
  for (int sig : kCrashSignals) {
    if (!ignoredAtStart(sig)) sigaction(sig, &crash, nullptr);
  }
}

}  // namespace vexlat::app
