#pragma once

#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "internal/term/wake.hpp"

namespace term {

// Where background commands leave their messages for the loop. Post never
// blocks on the loop and is ignored once the mailbox is closed; the loop waits
// on its Waker() and drains. Shared by pointer so that a late poster keeps it alive.
template <class Msg>
class Mailbox {
 public:
  bool Ok() const { return wake_.Ok(); }
  const Wake& Waker() const { return wake_; }

  void Post(Msg msg) {
    {
      std::lock_guard lock(mutex_);
      if (closed_) return;
      messages_.push_back(std::move(msg));
    }
    wake_.Signal();
  }

  std::vector<Msg> Drain() {
    wake_.Clear();
    std::lock_guard lock(mutex_);
    std::vector<Msg> out(std::make_move_iterator(messages_.begin()), std::make_move_iterator(messages_.end()));
    messages_.clear();
    return out;
  }

  void Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    messages_.clear();
  }

 private:
  Wake wake_;
  std::mutex mutex_;
  bool closed_ = false;
  std::deque<Msg> messages_;
};

}  // namespace term
