#pragma once

namespace term {

// Routes SIGWINCH, SIGTERM and SIGINT into a self-pipe while alive; the
// handlers write one byte (the signal number), and for SIGTERM and SIGINT,
// which end the run, call the exit hook (exit_hook.hpp). A signal ignored
// when it is made stays ignored. Earlier handlers are put back on destruction.
class SignalPipe {
 public:
  SignalPipe();
  ~SignalPipe();
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  bool Ok() const;
  int ReadFd() const;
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
  bool installed_ = false;
};

}  // namespace term
