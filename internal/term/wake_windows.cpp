/*
 * Implements Wake with an event that stays set until Clear() resets it, so repeated signals before
 * that count as one.
 */
#include "internal/term/wake_windows.hpp"

namespace term {

Wake::Wake() : state_(std::make_unique<State>()) {
  // FALSE starts it unset, so nothing wakes before the first Signal().
  state_->event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

Wake::~Wake() {
  if (state_->event != nullptr) CloseHandle(state_->event);
}

bool Wake::Ok() const { return state_->event != nullptr; }

void Wake::Signal() const {
  if (state_->event != nullptr) SetEvent(state_->event);
}

void Wake::Clear() const {
  if (state_->event != nullptr) ResetEvent(state_->event);
}

}  // namespace term
