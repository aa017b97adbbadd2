#pragma once

#include <termios.h>

#include <optional>
#include <string>

#include "internal/term/messages.hpp"

namespace term {

// The terminal set up for a run and put back on every way out: raw mode on the
// input terminal, hidden cursor and bracketed paste on the output. While it is
// active, crash signals (and SIGHUP, SIGQUIT, SIGPIPE) and std::terminate also
// restore the terminal and run the exit hook (exit_hook.hpp), with
// async-signal-safe calls, before the process dies.
class TerminalGuard {
 public:
  TerminalGuard() = default;
  ~TerminalGuard();
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

  // inputFd -1: standard input when it is a terminal, else the controlling
  // terminal. Returns the error text when no input can be had.
  std::optional<std::string> Open(int inputFd, int outputFd);
  // Shows the cursor, turns paste off and restores the mode (idempotent).
  void Restore();

  int InputFd() const { return inputFd_; }
  int OutputFd() const { return outputFd_; }
  bool InputIsTerminal() const { return inputIsTerminal_; }
  bool OutputIsTerminal() const { return outputIsTerminal_; }
  std::optional<WindowSizeMsg> Size() const;

 private:
  int inputFd_ = -1;
  int outputFd_ = -1;
  bool ownsInput_ = false;
  bool rawMode_ = false;
  bool active_ = false;
  bool inputIsTerminal_ = false;  // as found at Open: a hung-up terminal no longer says so
  bool outputIsTerminal_ = false;
  termios saved_{};
};

// Writes all of `bytes`, retrying partial writes and EINTR. False on failure,
// with errno telling why.
bool WriteAll(int fd, const char* bytes, std::size_t size);

}  // namespace term
