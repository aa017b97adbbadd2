// Background commands on Windows: console control events reach a thread of
// their own, never a command's, so a plain detached thread serves.
#include <thread>

#include "internal/term/background.hpp"

namespace term {

void RunDetached(std::function<void()> job) { std::thread(std::move(job)).detach(); }

}  // namespace term
