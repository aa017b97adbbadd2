#include "internal/app/stop_signals.hpp"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>

#include "internal/core/file/live_temporaries.hpp"

namespace vexlat::app {
namespace {

// Every signal whose default ends the process without a core, and the CPU
// limit's: the keyboard, a hang-up, a supervisor's or a timer's. SIGPIPE and
// SIGXFSZ are ignored instead (their failures come back from the writes).
constexpr std::array<int, 9> kStopSignals = {SIGINT,  SIGTERM,   SIGHUP,  SIGALRM, SIGUSR1,
                                             SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU};
// A crash still ends as the crash it is, but leaves no temporary file behind.
constexpr std::array<int, 6> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

// What each signal did before: written by the kernel in the call that installs
// the handler, so that a handler can tell a signal that was ignored at start.
std::array<struct sigaction, kStopSignals.size()> previousStop{};
std::array<struct sigaction, kCrashSignals.size()> previousCrash{};

template <std::size_t N>
bool wasIgnored(int sig, const std::array<int, N>& signals, const std::array<struct sigaction, N>& previous) {
  for (std::size_t i = 0; i < N; ++i) {
    if (signals[i] == sig) return previous[i].sa_handler == SIG_IGN;
  }
  return false;
}

std::atomic<bool> stopping{false};

// Runs on whichever thread the signal reached, maybe while the pull is inside
// a request or a write: only async-signal-safe calls, and one cleanup only.
void onStop(int sig) {
  // Came in the instant before a signal ignored at start was put back to ignored.
  if (wasIgnored(sig, kStopSignals, previousStop)) return;
  if (stopping.exchange(true)) {
    for (;;) pause();  // another thread is already ending the process
  }
  file::AbandonWrites();
  _exit(128 + sig);
}

void onCrash(int sig) {
  if (wasIgnored(sig, kCrashSignals, previousCrash)) return;
  file::AbandonWrites();
  // The handler was reset on entry (SA_RESETHAND): the signal now does what it
  // would have done, a core dump where the system keeps one.
  raise(sig);
}

// One call per signal sets the handler and reads the one before it; a signal
// ignored at start (nohup, a background job of a script) goes back to ignored.
template <std::size_t N>
void install(const struct sigaction& action, const std::array<int, N>& signals,
             std::array<struct sigaction, N>& previous) {
  for (std::size_t i = 0; i < N; ++i) {
    sigaction(signals[i], &action, &previous[i]);
    if (previous[i].sa_handler == SIG_IGN) sigaction(signals[i], &previous[i], nullptr);
  }
}

void ignore(int sig) {
  struct sigaction ignored {};
  ignored.sa_handler = SIG_IGN;
  sigemptyset(&ignored.sa_mask);
  sigaction(sig, &ignored, nullptr);
}

}  // namespace

void IgnoreFileSizeLimitSignal() { ignore(SIGXFSZ); }

void InstallStopSignals() {
  ignore(SIGPIPE);
  IgnoreFileSizeLimitSignal();

  struct sigaction stop {};
  stop.sa_handler = onStop;
  sigemptyset(&stop.sa_mask);
  for (int sig : kStopSignals) sigaddset(&stop.sa_mask, sig);
  install(stop, kStopSignals, previousStop);

  struct sigaction crash {};
  crash.sa_handler = onCrash;
  crash.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&crash.sa_mask);
  install(crash, kCrashSignals, previousCrash);
}

}  // namespace vexlat::app
