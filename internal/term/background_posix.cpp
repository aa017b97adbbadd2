// Background commands on POSIX: the runtime's signals kept off their threads.
#include "internal/term/background.hpp"

#include <pthread.h>
#include <signal.h>

#include <thread>

#include "internal/term/alt_stack_posix.hpp"

namespace term {

void RunDetached(std::function<void()> job) {
  sigset_t block, previous;
  sigemptyset(&block);
  sigaddset(&block, SIGWINCH);
  sigaddset(&block, SIGTERM);
  sigaddset(&block, SIGINT);
  // The new thread inherits the mask in force while it is created.
  pthread_sigmask(SIG_BLOCK, &block, &previous);
  std::thread([job = std::move(job)] {
    EnsureAltSignalStack();  // a command that overflows its stack still lets the terminal be restored
    job();
  }).detach();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace term
