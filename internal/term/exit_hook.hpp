#pragma once

namespace term {

// A function of the program's own that must run when the process is about to
// end by a signal or a crash (removing temporary files, say). The runtime calls
// it from signal handlers, so it must be async-signal-safe; it may run more
// than once, and from any thread.
using ExitHook = void (*)() noexcept;

// Set once at start, before the runtime runs; nullptr for none.
void SetExitHook(ExitHook hook) noexcept;

// Async-signal-safe: calls the hook when one is set.
void RunExitHook() noexcept;

}  // namespace term
