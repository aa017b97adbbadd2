#pragma once

#include <chrono>
#include <optional>

#include "internal/core/error.hpp"

// When a failed request is worth another attempt, and after how long. Pure:
// the caller brings the clock and the randomness, and does the waiting.
namespace vexlat::network {

struct RetryPolicy {
  int retries = 3;  // attempts after the first; 0: one attempt
  std::chrono::milliseconds firstDelay{1000};
  std::chrono::seconds maxRetryAfter{60};
};

// After attempt `attempt` (1 = the first) failed with `failure`: how long to wait before the
// next attempt, or nullopt to stop. `jitter` in [0,1) comes from the caller (pure function).
//
// Tried again: a transient transport failure (connection refused or reset, a
// resolver failure, a time-out) and the statuses 408, 429, 502, 503 and 504.
// The answer's Retry-After (delta-seconds or an HTTP date) is honoured up to
// maxRetryAfter; otherwise the wait doubles from firstDelay (also capped at
// maxRetryAfter), stretched by up to half again by the jitter so that many
// clients do not come back together.
std::optional<std::chrono::milliseconds> NextRetry(const RetryPolicy& policy, int attempt, const Error& failure,
                                                   double jitter, std::chrono::system_clock::time_point now);

// A Retry-After value as a wait from `now`: delta-seconds, or an HTTP date in
// any of HTTP's three forms (a date already past is no wait); nullopt when it
// is neither.
std::optional<std::chrono::seconds> ParseRetryAfter(std::string_view value,
                                                    std::chrono::system_clock::time_point now);

}  // namespace vexlat::network
