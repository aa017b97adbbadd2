/*
 * Checks NextRetry against a table of failures, attempts and jitter values, each with the exact
 * wait expected. The clock and the jitter are arguments, so the cases need no sleeping and give
 * the same result on each run. ParseRetryAfter and the date parsers behind it are exercised
 * through NextRetry, by way of the Retry-After text in the failure.
 */
#include "internal/core/network/retry_policy.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vexlat::network {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// 2026-12-18 04:00:00 UTC, the clock every case reads.
const std::chrono::system_clock::time_point kNow =
    std::chrono::sys_days(std::chrono::year(2026) / 12 / 18) + std::chrono::hours(4);

Error transient() { return Error{"Could not connect to server", ErrorKind::Transient}; }
// An empty retryAfter stands for an answer without the header, which leaves the wait to the
// back-off.
Error status(int code, std::string retryAfter = "") {
  return Error{"Unexpected status code: " + std::to_string(code), ErrorKind::HttpStatus, code, std::move(retryAfter)};
}

TEST(RetryPolicyTest, WhatIsTriedAgainAndAfterHowLong) {
  // The defaults: 3 retries, 1000 ms first delay, 60 s cap. Most expected waits below follow from
  // these.
  const RetryPolicy three{};
  const RetryPolicy none{.retries = 0};
  const struct Case {
    const char* name;
    RetryPolicy policy;
    // The attempt that has just failed, counted from 1. Attempt 3 has two doublings behind it:
    // 1000 becomes 4000 ms, and a first delay of 250 becomes 1000. By attempt 90 the doubling is
    // far past the cap, so 60000 remains.
    int attempt;
    // Dates are read against kNow, 04:00:00, so 04:00:30 means 30000 ms and 03:00:00 means none.
    // "Sun, 31 Feb 2026" has the right shape but is no date, and "CET" in place of "GMT" matches
    // no form; both end in the plain 1000 ms back-off.
    Error failure;
    // Clamped to 1 at most, so 7.0 gives 1000 * 1.5 = 1500 ms. The delta-seconds case passes 0.9
    // and still expects 1000 ms, which shows that a wait the service asked for is not stretched.
    double jitter;
    // nullopt means stop, which is not the same as milliseconds(0), an attempt at once; comparing
    // the optionals keeps the two apart.
    std::optional<milliseconds> wait;
  } cases[] = {
      // What is worth another attempt.
      {"transient failure", three, 1, transient(), 0.0, milliseconds(1000)},
      {"408", three, 1, status(408), 0.0, milliseconds(1000)},
      {"429", three, 1, status(429), 0.0, milliseconds(1000)},
      {"502", three, 1, status(502), 0.0, milliseconds(1000)},
      {"503", three, 1, status(503), 0.0, milliseconds(1000)},
      {"504", three, 1, status(504), 0.0, milliseconds(1000)},
      {"401", three, 1, status(401), 0.0, std::nullopt},
      {"403", three, 1, status(403), 0.0, std::nullopt},
      {"404", three, 1, status(404), 0.0, std::nullopt},
      {"500", three, 1, status(500), 0.0, std::nullopt},
      {"501", three, 1, status(501), 0.0, std::nullopt},
      {"401 asking to come back", three, 1, status(401, "1"), 0.0, std::nullopt},
      {"an answer that does not read", three, 1, Error{"Invalid JSON"}, 0.0, std::nullopt},
      {"a refused name or the file system", three, 1, Error{"Permission denied", ErrorKind::Other}, 0.0,
       std::nullopt},
      {"an untrusted certificate", three, 1, Error{"SSL certificate problem", ErrorKind::Certificate}, 0.0,
       std::nullopt},
      // How many attempts.
      {"no retries", none, 1, status(503), 0.0, std::nullopt},
      {"last retry", three, 3, status(503), 0.0, milliseconds(4000)},
      {"retries spent", three, 4, status(503), 0.0, std::nullopt},
      {"attempt 0 is no attempt", three, 0, status(503), 0.0, std::nullopt},
      // Back-off: doubled per attempt, stretched by the jitter, capped.
      {"second back-off", three, 2, transient(), 0.0, milliseconds(2000)},
      {"jitter stretches by up to a half", three, 2, transient(), 0.5, milliseconds(2500)},
      {"jitter out of range is clamped", three, 1, transient(), 7.0, milliseconds(1500)},
      {"other first delay", {.retries = 3, .firstDelay = milliseconds(250)}, 3, transient(), 0.0,
       milliseconds(1000)},
      {"back-off capped", {.retries = 100, .maxRetryAfter = seconds(60)}, 90, transient(), 0.9, milliseconds(60000)},
      // Retry-After, as delta-seconds or an HTTP date; invalid values fall back to the back-off.
      {"delta-seconds", three, 1, status(429, "1"), 0.9, milliseconds(1000)},
      {"zero delta-seconds", three, 1, status(503, "0"), 0.0, milliseconds(0)},
      {"delta-seconds over the cap", three, 1, status(503, "3600"), 0.0, milliseconds(60000)},
      {"a huge delta-seconds", three, 1, status(503, "99999999999999999999999"), 0.0, milliseconds(60000)},
      {"IMF date", three, 1, status(503, "Fri, 18 Dec 2026 04:00:30 GMT"), 0.0, milliseconds(30000)},
      {"RFC 850 date", three, 1, status(503, "Friday, 18-Dec-26 04:00:05 GMT"), 0.0, milliseconds(5000)},
      {"asctime date", three, 1, status(503, "Fri Dec 18 04:00:07 2026"), 0.0, milliseconds(7000)},
      {"date past", three, 1, status(503, "Fri, 18 Dec 2026 03:00:00 GMT"), 0.0, milliseconds(0)},
      {"date far ahead", three, 1, status(503, "Sat, 19 Dec 2026 04:00:00 GMT"), 0.0, milliseconds(60000)},
      {"negative delta", three, 1, status(503, "-5"), 0.0, milliseconds(1000)},
      {"fraction", three, 1, status(503, "1.5"), 0.0, milliseconds(1000)},
      {"not a date", three, 1, status(503, "soon"), 0.0, milliseconds(1000)},
      {"impossible date", three, 1, status(503, "Sun, 31 Feb 2026 04:00:00 GMT"), 0.0, milliseconds(1000)},
      {"date without GMT", three, 1, status(503, "Fri, 18 Dec 2026 04:00:30 CET"), 0.0, milliseconds(1000)},
      {"Retry-After on a time-out", three, 1, Error{"Timeout", ErrorKind::Transient, 0, "2"}, 0.0,
       milliseconds(2000)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NextRetry(c.policy, c.attempt, c.failure, c.jitter, kNow), c.wait) << c.name;
  }
}

}  // namespace
}  // namespace vexlat::network
