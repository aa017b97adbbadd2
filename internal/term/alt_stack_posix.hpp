#pragma once

namespace term {

// Gives the calling thread an alternate signal stack, unless it has one
// already, so that a crash handler installed with SA_ONSTACK still runs after
// the thread overflowed its own stack. The stack is freed when the thread ends.
void EnsureAltSignalStack();

}  // namespace term
