/*
 * Keeps one process-wide function pointer in a lock-free atomic, so a signal handler can load and
 * call it without locking.
 */
#include "internal/term/exit_hook.hpp"

#include <atomic>

namespace term {
namespace {

std::atomic<ExitHook> exitHook{nullptr};
static_assert(std::atomic<ExitHook>::is_always_lock_free, "read by signal handlers");

}  // namespace

void SetExitHook(ExitHook hook) noexcept { exitHook.store(hook); }

void RunExitHook() noexcept {
  if (ExitHook hook = exitHook.load()) hook();
}

}  // namespace term
