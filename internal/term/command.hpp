#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "internal/term/messages.hpp"

namespace term {

// What Init/Update ask the runtime to do next. A default-constructed Cmd is
// "no command". Commands capture values, never a model or screen.
template <class Msg>
class Cmd {
 public:
  using Work = std::function<std::optional<Msg>()>;
  using OnTimer = std::function<Msg(WallClock::time_point)>;

  enum class Kind { None, Run, Quit, Batch, Timer };

  Cmd() = default;

  // Runs `work` in the background; its message, if any, is queued to the loop.
  static Cmd Run(Work work) {
    Cmd c;
    c.kind_ = Kind::Run;
    c.work_ = std::move(work);
    return c;
  }
  // Ends the loop after drawing the current view.
  static Cmd Quit() {
    Cmd c;
    c.kind_ = Kind::Quit;
    return c;
  }
  // Fires once after `after`; the message is built from the time it fired.
  static Cmd Timer(std::chrono::nanoseconds after, OnTimer make) {
    Cmd c;
    c.kind_ = Kind::Timer;
    c.after_ = after;
    c.onTimer_ = std::move(make);
    return c;
  }
  // Several commands as one; empty members are dropped.
  static Cmd Batch(std::vector<Cmd> cmds) {
    Cmd c;
    for (auto& m : cmds)
      if (m) c.batch_.push_back(std::move(m));
    if (c.batch_.empty()) return Cmd{};
    c.kind_ = Kind::Batch;
    return c;
  }

  explicit operator bool() const { return kind_ != Kind::None; }
  Kind kind() const { return kind_; }
  bool IsQuit() const { return kind_ == Kind::Quit; }

  const Work& work() const { return work_; }
  const OnTimer& onTimer() const { return onTimer_; }
  std::chrono::nanoseconds after() const { return after_; }
  const std::vector<Cmd>& batch() const { return batch_; }

 private:
  Kind kind_ = Kind::None;
  Work work_;
  OnTimer onTimer_;
  std::chrono::nanoseconds after_{0};
  std::vector<Cmd> batch_;
};

}  // namespace term
