#include "internal/app/stop_signals.hpp"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>

#include "internal/core/file/live_temporaries.hpp"
#include "internal/faces/process_end.hpp"
#include "internal/sys/signals_posix.hpp"

namespace vexlat::app {
namespace {

// The table's stop signals (faces::StopSignals): each ends the pull with its
// row's status. Filled before the handlers are put in place.
std::array<sys::SignalSlot, 16> stopSlots{};
std::size_t stopCount = 0;
// A crash still ends as the crash it is, but leaves no temporary file behind.
std::array<sys::SignalSlot, 6> crashSlots{{{SIGSEGV}, {SIGBUS}, {SIGFPE}, {SIGILL}, {SIGABRT}, {SIGQUIT}}};

std::span<sys::SignalSlot> stops() { return std::span(stopSlots).first(stopCount); }

std::atomic<bool> stopping{false};

// Runs on whichever thread the signal reached, maybe while the pull is inside
// a request or a write: only async-signal-safe calls, and one cleanup only.
void onStop(int sig) {
  if (sys::IgnoredAtStart(stops(), sig)) return;
  if (stopping.exchange(true)) {
    for (;;) pause();  // another thread is already ending the process
  }
  file::AbandonWrites();
  _exit(faces::FindStopSignal(sig)->status);  // every signal routed here is a row of the table
}

void onCrash(int sig) {
  if (sys::IgnoredAtStart(crashSlots, sig)) return;
  file::AbandonWrites();
  // The handler was reset on entry (SA_RESETHAND): the signal now does what it
  // would have done, a core dump where the system keeps one.
  raise(sig);
}

void ignore(int sig) {
  struct sigaction ignored {};
  ignored.sa_handler = SIG_IGN;
  sigemptyset(&ignored.sa_mask);
  sigaction(sig, &ignored, nullptr);
}

}  // namespace

void EndBySignal(int signal) {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
}

void IgnoreFileSizeLimitSignal() { ignore(SIGXFSZ); }

void InstallStopSignals() {
  ignore(SIGPIPE);
  IgnoreFileSizeLimitSignal();

  stopCount = 0;
  for (const faces::StopSignal& row : faces::StopSignals()) {
    if (stopCount < stopSlots.size()) stopSlots[stopCount++].number = row.number;
  }
  struct sigaction stop {};
  stop.sa_handler = onStop;
  sigemptyset(&stop.sa_mask);
  for (const sys::SignalSlot& slot : stops()) sigaddset(&stop.sa_mask, slot.number);
  sys::Route(stops(), stop);

  struct sigaction crash {};
  crash.sa_handler = onCrash;
  crash.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&crash.sa_mask);
  sys::Route(crashSlots, crash);
}

}  // namespace vexlat::app
