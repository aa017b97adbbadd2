#pragma once

#include <functional>

namespace term {

// Runs `job` on a new detached thread. On POSIX the thread has the runtime's
// signals (SIGWINCH, SIGTERM, SIGINT) blocked, so that they reach the loop's
// thread rather than a command that may be about to finish.
void RunDetached(std::function<void()> job);

}  // namespace term
