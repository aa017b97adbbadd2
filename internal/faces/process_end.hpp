#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// How the process ends, for both faces (the interface and `vexlat pull`): one
// table of exit statuses and one of the stop signals. Only main and
// internal/app end the process; the faces return what they chose from here.
namespace vexlat::faces {

enum class ExitStatus : int {
  Ok = 0,           // the job was done, or the user quit
  Failure = 1,      // something failed; the reason is on standard error (or the error screen)
  Usage = 2,        // the command line asked for something that does not exist
  WouldChange = 3,  // a check found files that a pull would create or update
};

constexpr int Code(ExitStatus status) { return static_cast<int>(status); }

// What the interface does when a stop signal comes (the pull without the
// interface ends with the row's status on every one of them).
enum class InInterface {
  Interrupts,  // the run fails as the runtime's own failure does: status 1
  Quits,       // the run ends as a quit key would end it
  EndsBy,      // the terminal is put back and the process ends by the signal itself
};

// A signal from outside that ends the process: the keyboard's, a hang-up, a
// supervisor's, a timer's, the CPU limit. On Windows, a console control event,
// named and numbered by the POSIX signal it stands for.
struct StopSignal {
  int number;             // the system's number for it (the console event's on Windows)
  std::string_view name;  // "SIGTERM"
  int status;             // 128 + the POSIX signal's number, as a shell reports a process that it ended
  InInterface inInterface;
};

// The table, in the order a reader looks them up (one file per system).
std::span<const StopSignal> StopSignals();

// The row of `number`, or nullptr when it is no stop signal. Async-signal-safe.
const StopSignal* FindStopSignal(int number);

// How a face's run ended, for main and internal/app to end the process by.
struct Ending {
  int status = Code(ExitStatus::Ok);
  int stopSignal = 0;  // a stop signal ended the run: the process ends by it, its row's status if it lives on
  std::optional<std::string> failure = std::nullopt;  // the terminal runtime failed, for the one line that says so (status 1)
};

}  // namespace vexlat::faces
