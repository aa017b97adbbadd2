#pragma once

namespace term {

// A non-blocking pipe that wakes the loop's wait: Signal() from any thread,
// ReadFd() among the descriptors waited on, Clear() after waking.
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
