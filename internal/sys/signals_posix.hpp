#pragma once

#include <signal.h>

#include <span>

// Signal handlers put in place by the program over what was there at start.
namespace sys {

// One signal the program handles, and what it did before.
struct SignalSlot {
  int number = 0;
  struct sigaction before {};
};

// Puts `action` in place for each slot's signal, reading what was there in the
// same call. A signal ignored at start (nohup, a script's background job)
// stays ignored: it goes straight back to ignored, and a handler that runs in
// the instant between asks IgnoredAtStart and does nothing.
inline void Route(std::span<SignalSlot> slots, const struct sigaction& action) {
  for (SignalSlot& slot : slots) {
    sigaction(slot.number, &action, &slot.before);
    if (slot.before.sa_handler == SIG_IGN) sigaction(slot.number, &slot.before, nullptr);
  }
}

// Async-signal-safe: whether `number`, one of `slots`, was ignored at start.
inline bool IgnoredAtStart(std::span<const SignalSlot> slots, int number) {
  for (const SignalSlot& slot : slots) {
    if (slot.number == number) return slot.before.sa_handler == SIG_IGN;
  }
  return false;
}

// Puts back what each slot's signal did before Route.
inline void Unroute(std::span<const SignalSlot> slots) {
  for (const SignalSlot& slot : slots) sigaction(slot.number, &slot.before, nullptr);
}

}  // namespace sys
