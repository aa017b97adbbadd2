#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/term/input_parser.hpp"
#include "internal/term/messages.hpp"
#include "internal/term/renderer.hpp"
#include "internal/term/terminal.hpp"

namespace term {

struct ProgramOptions {
  int inputFd = -1;  // -1: standard input, or the controlling terminal (the console) when stdin is not one
  int outputFd = 1;
  // The loop's time for timers, frame pacing and input pauses; tests step it by hand.
  std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
  // Signals that end the run besides SIGTERM and SIGINT, after the exit hook
  // (POSIX; ignored on Windows, whose console events are SIGTERM's and SIGINT's).
  std::vector<int> stopSignals = {};
};

// What woke the loop.
struct SessionEvent {
  std::vector<KeyMsg> keys;
  std::optional<WindowSizeMsg> resized;
  bool terminated = false;   // SIGTERM, the console closing: end like a quit
  bool interrupted = false;  // SIGINT or Ctrl+Break from outside: end with an error
  bool stopped = false;      // one of the options' stop signals: end, telling which (StopSignal)
  std::optional<std::string> error;
};

// The non-template part of a run: the terminal in raw mode, signals, input
// decoding and frame pacing, the same on every system (what differs is behind
// TerminalGuard and Wake). Destroying it restores the terminal.
class Session {
 public:
  using SteadyClock = std::chrono::steady_clock;

  static std::expected<std::unique_ptr<Session>, std::string> Open(const ProgramOptions& options, const Wake& wake);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The first of the options' stop signals that came, 0 for none.
  int StopSignal() const;

  // The window size when the output is a terminal.
  std::optional<WindowSizeMsg> Size() const;

  // Sleeps until input, a signal, the wake-up or `deadline`, also waking for
  // a pending frame or a lone ESC.
  SessionEvent Wait(std::optional<SteadyClock::time_point> deadline);

  // Draws the view now, or at the next frame slot (at most 60 per second);
  // an unchanged view writes nothing.
  void Draw(std::string_view view);

  // Draws the last view, erases its last line and leaves the cursor at its
  // start; the terminal is restored when the session is destroyed. Returns the
  // error text when the output could not be written, then or before.
  std::optional<std::string> Finish(std::string_view view);

 private:
  Session() = default;
  void writeFrame();
  void write(std::string_view bytes);

  TerminalGuard terminal_;
  Renderer renderer_;
  InputParser parser_;
  std::function<SteadyClock::time_point()> now_;
  const Wake* wake_ = nullptr;
  bool inputOpen_ = true;
  bool outputIsTerminal_ = false;
  std::optional<std::string> writeError_;  // the first failed write; the run ends on it
  SteadyClock::time_point lastInput_{};
  SteadyClock::time_point lastFrame_{};
  bool framePending_ = false;
  bool forceRedraw_ = false;  // after a resize, even an unchanged view is drawn again
  std::string pendingView_;
  std::string drawnView_;
  bool drawnAny_ = false;
};

}  // namespace term
