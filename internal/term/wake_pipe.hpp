#pragma once

namespace term {

// A non-blocking pipe that makes poll() return: Signal() from any thread,
// ReadFd() in the poll set, Clear() after waking.
class WakePipe {
 public:
  WakePipe();
  ~WakePipe();
  WakePipe(const WakePipe&) = delete;
  WakePipe& operator=(const WakePipe&) = delete;

  bool Ok() const { return fds_[0] >= 0; }
  int ReadFd() const { return fds_[0]; }
  void Signal() const;
  void Clear() const;

 private:
  int fds_[2] = {-1, -1};
};

}  // namespace term
