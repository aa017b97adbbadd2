#include "internal/term/background.hpp"

#include <pthread.h>
#include <signal.h>

#include <thread>

namespace term {

void RunDetached(std::function<void()> job) {
  sigset_t block, previous;
  sigemptyset(&block);
  sigaddset(&block, SIGWINCH);
  sigaddset(&block, SIGTERM);
  sigaddset(&block, SIGINT);
  // The new thread inherits the mask in force while it is created.
  pthread_sigmask(SIG_BLOCK, &block, &previous);
  std::thread(std::move(job)).detach();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace term
