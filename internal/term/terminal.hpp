#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "internal/term/messages.hpp"
#include "internal/term/wake.hpp"

namespace term {

// What one wait on the terminal brought.
struct TerminalEvents {
  bool woke = false;         // the wake-up was signalled
  bool terminated = false;   // asked to end like a quit (SIGTERM; the console closing)
  bool interrupted = false;  // interrupted from outside (SIGINT; Ctrl+Break)
  bool resized = false;      // the window may have a new size
  bool stopped = false;      // one of the program's stop signals came (StopSignal says which)
  std::string input;         // bytes for the input parser
  bool inputEnded = false;   // the input is done with: wait on it no more
  // The run cannot go on: the wait failed, or the input broke (a terminal hung up).
  std::optional<std::string> error;
};

// The terminal set up for a run and put back on every way out: raw input,
// hidden cursor and bracketed paste on the output. While it is active, crashes
// and the ways the system ends a process also restore the terminal and run the
// exit hook (exit_hook.hpp) before the process dies. What this takes differs
// by system (terminal_posix.cpp, terminal_windows.cpp; CMake picks one).
class TerminalGuard {
 public:
  TerminalGuard();
  ~TerminalGuard();
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

  // inputFd -1: standard input when it is a terminal, else the controlling
  // terminal (the console on Windows). `stopSignals` end the run besides
  // SIGTERM and SIGINT (POSIX; Windows has its console events). Returns the
  // error text when no input can be had.
  std::optional<std::string> Open(int inputFd, int outputFd, std::span<const int> stopSignals = {});
  // Shows the cursor, turns paste off and restores the modes (idempotent).
  void Restore();

  int OutputFd() const;
  // The first of Open's stop signals that came, 0 for none.
  int StopSignal() const;
  bool InputIsTerminal() const;
  bool OutputIsTerminal() const;
  std::optional<WindowSizeMsg> Size() const;

  // Writes all of `bytes`, the first time after the set-up sequences (hidden
  // cursor, bracketed paste) that Open leaves to it; the reason when that failed.
  std::optional<std::string> Write(std::string_view bytes) const;

  // Sleeps until input (when `readInput`), `wake`, a signal or control event,
  // or `timeoutMs` (-1: no limit), and reads what came.
  TerminalEvents Wait(const Wake& wake, int timeoutMs, bool readInput);

  struct State;  // per system

 private:
  std::unique_ptr<State> state_;
};

}  // namespace term
