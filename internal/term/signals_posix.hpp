#pragma once

#include <span>

namespace term {

// Routes SIGWINCH, SIGTERM, SIGINT and the program's stop signals into a
// self-pipe while routed; the handlers write one byte (the signal number),
// and for every signal but SIGWINCH, as each ends the run, call the exit hook
// (exit_hook.hpp). A stop signal is also kept, for the run to report however
// it ends. A signal ignored at start stays ignored. Earlier handlers are put
// back on destruction.
class SignalPipe {
 public:
  SignalPipe() = default;
  ~SignalPipe();
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  // Puts the handlers in place; false when the pipe cannot be made.
  bool Route(std::span<const int> stopSignals);

  int ReadFd() const;
  // The first stop signal that came since Route, 0 for none.
  int StopSignal() const;
  // Reads what the handlers wrote: one signal number per byte.
  template <class Fn>
  void Drain(Fn&& fn) const {
    unsigned char buf[64];
    for (;;) {
      long n = readSome(buf, sizeof buf);
      if (n <= 0) return;
      for (long i = 0; i < n; ++i) fn(static_cast<int>(buf[i]));
    }
  }

 private:
  long readSome(unsigned char* buf, unsigned long size) const;
  bool routed_ = false;
};

}  // namespace term
