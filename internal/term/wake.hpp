#pragma once

#include <memory>

namespace term {

// Wakes the loop's wait: Signal() from any thread, Clear() after waking. A
// non-blocking pipe on POSIX (wake_posix.cpp), an event on Windows
// (wake_windows.cpp); the terminal's wait reads the state.
class Wake {
 public:
  Wake();
  ~Wake();
  Wake(const Wake&) = delete;
  Wake& operator=(const Wake&) = delete;

  bool Ok() const;
  void Signal() const;
  void Clear() const;

  struct State;  // per system
  const State& state() const { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

}  // namespace term
