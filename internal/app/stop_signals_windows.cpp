// Console control events and crashes on Windows (CMake picks this file; POSIX
// systems get a sibling).
#include <windows.h>

#include <atomic>
#include <csignal>

#include "internal/app/stop_signals.hpp"
#include "internal/core/file/live_temporaries.hpp"
#include "internal/faces/process_end.hpp"

namespace vexlat::app {
namespace {

std::atomic<bool> stopping{false};
LPTOP_LEVEL_EXCEPTION_FILTER earlierFilter = nullptr;

// The exit status a POSIX system gives for the same way out (the table's row
// of the event); an event the table lacks ends as a termination would.
DWORD statusOf(DWORD event) {
  const faces::StopSignal* row = faces::FindStopSignal(static_cast<int>(event));
  return static_cast<DWORD>(row != nullptr ? row->status : faces::FindStopSignal(CTRL_SHUTDOWN_EVENT)->status);
}

// Runs on a thread of its own that the system starts, maybe while the pull is
// inside a request or a write. A process that ignored Ctrl+C at start (a
// console program started in a new process group) never gets CTRL_C_EVENT.
BOOL WINAPI onControl(DWORD event) {
  if (stopping.exchange(true)) {
    for (;;) Sleep(INFINITE);  // another thread is already ending the process
  }
  file::AbandonWrites();
  // At once, without the libraries' detach code, which may wait for locks
  // that the interrupted request holds.
  TerminateProcess(GetCurrentProcess(), statusOf(event));
  return TRUE;
}

// Then the crash goes on as it would have: to the filter installed before
// (the one that keeps crash reports away), else to the system.
LONG WINAPI onCrash(EXCEPTION_POINTERS* crash) {
  file::AbandonWrites();
  return earlierFilter != nullptr ? earlierFilter(crash) : EXCEPTION_CONTINUE_SEARCH;
}

// abort() (std::terminate's end) goes through the C runtime's signal, not an exception.
void onAbort(int sig) {
  file::AbandonWrites();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

void EndBySignal(int) {}

// Windows has no file-size signal: a write past a limit fails on its own.
void IgnoreFileSizeLimitSignal() {}

void InstallStopSignals() {
  SetConsoleCtrlHandler(onControl, TRUE);
  earlierFilter = SetUnhandledExceptionFilter(onCrash);
  std::signal(SIGABRT, onAbort);
}

}  // namespace vexlat::app
