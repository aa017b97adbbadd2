/*
 * Decides whether a failed request gets another attempt and how long to wait first. NextRetry
 * rules out spent attempts and final failures, then prefers a readable Retry-After to its own
 * doubling back-off. ParseRetryAfter takes plain digits itself and passes other text to a date
 * reader built from small parsers. Each of those returns nullopt on bad input, which carries
 * through to NextRetry and makes it fall back to the back-off. Nothing is kept between calls.
 */
#include "internal/core/network/retry_policy.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <vector>

namespace vexlat::network {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// httpStatus is looked at only for the HttpStatus kind. Both defaults refuse, so a new kind or
// status is final until it is listed here; 500 is final too.
bool worthAnotherAttempt(const Error& failure) {
  switch (failure.kind) {
    case ErrorKind::Transient:
      return true;
    case ErrorKind::HttpStatus:
      switch (failure.httpStatus) {
        case 408:  // request time-out
        case 429:  // too many requests
        case 502:  // bad gateway
        case 503:  // service unavailable
        case 504:  // gateway time-out
          return true;
        default:
          return false;
      }
    default:
      return false;
  }
}

// The length limit keeps the value far from overflow. from_chars stops at the first character it
// cannot use, so the end check refuses "12x", and it accepts a minus sign, hence the test for
// negatives.
std::optional<long long> number(std::string_view text, std::size_t maxDigits) {
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// The results are views into text, which must outlive them. Runs of separators count as one, so
// "Nov  6" with its padded day still gives two words.
std::vector<std::string_view> words(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto begin = text.find_first_not_of(separators, at);
    if (begin == std::string_view::npos) break;
    // For the last word find_first_of returns npos, which min turns into the end of the text.
    const auto end = std::min(text.find_first_of(separators, begin), text.size());
    out.push_back(text.substr(begin, end - begin));
    at = end;
  }
  return out;
}

std::optional<unsigned> monthOf(std::string_view name) {
  static constexpr std::array<std::string_view, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (unsigned i = 0; i < months.size(); ++i) {
    if (name == months[i]) return i + 1;
  }
  return std::nullopt;
}

// "08:49:37" as seconds since midnight.
std::optional<seconds> timeOfDay(std::string_view text) {
  const auto parts = words(text, ":");
  if (parts.size() != 3) return std::nullopt;
  const auto h = number(parts[0], 2), m = number(parts[1], 2), s = number(parts[2], 2);
  // Second 60 is let through for leap seconds. "08:49:37" gives 8 * 3600 + 49 * 60 + 37 = 31777.
  if (!h || !m || !s || *h > 23 || *m > 59 || *s > 60) return std::nullopt;
  return seconds(*h * 3600 + *m * 60 + *s);
}

// Takes optionals so that httpDate can pass on its parsers' results unchecked; one missing part
// makes the whole date nullopt.
std::optional<std::chrono::sys_seconds> instant(std::optional<long long> year, std::optional<unsigned> month,
                                                std::optional<long long> day, std::optional<seconds> time) {
  if (!year || !month || !day || !time) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(*year)), std::chrono::month(*month),
                                         std::chrono::day(static_cast<unsigned>(*day))};
  // The digit limits alone would admit day 0 or 31 Feb; ok() refuses them.
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date) + *time;
}

// HTTP's three date forms, written by hand since GCC 12's library has no
// std::chrono::parse: "Sun, 06 Nov 1994 08:49:37 GMT" (the one senders use),
// "Sunday, 06-Nov-94 08:49:37 GMT" and "Sun Nov  6 08:49:37 1994".
std::optional<std::chrono::sys_seconds> httpDate(std::string_view text) {
  // The number of words tells the forms apart: six, four or five. The weekday is not compared with
  // the date.
  const auto w = words(text, " ");
  if (w.size() == 6 && w[0].ends_with(',') && w[5] == "GMT") {
    return instant(number(w[3], 4), monthOf(w[2]), number(w[1], 2), timeOfDay(w[4]));
  }
  if (w.size() == 4 && w[0].ends_with(',') && w[3] == "GMT") {
    const auto date = words(w[1], "-");
    if (date.size() != 3) return std::nullopt;
    auto year = number(date[2], 2);
    // A two-digit year is of this century below 70: only a date to come matters here.
    if (year) *year += *year < 70 ? 2000 : 1900;
    return instant(year, monthOf(date[1]), number(date[0], 2), timeOfDay(w[2]));
  }
  if (w.size() == 5) return instant(number(w[4], 4), monthOf(w[1]), number(w[2], 2), timeOfDay(w[3]));
  return std::nullopt;
}

}  // namespace

std::optional<seconds> ParseRetryAfter(std::string_view value, std::chrono::system_clock::time_point now) {
  // Past nine digits a delay is beyond any cap: taken as the largest.
  if (!value.empty() && value.find_first_not_of("0123456789") == std::string_view::npos) {
    if (value.size() > 9) return seconds(999'999'999);
    // Cannot be nullopt here: the text is one to nine digits, which number accepts.
    return seconds(*number(value, 9));
  }
  const auto when = httpDate(value);
  if (!when) return std::nullopt;
  // Rounded up so that the wait does not end before the given moment: 1.2 seconds left become 2.
  const auto wait = std::chrono::ceil<seconds>(*when - now);
  return std::max(wait, seconds(0));
}

std::optional<milliseconds> NextRetry(const RetryPolicy& policy, int attempt, const Error& failure, double jitter,
                                      std::chrono::system_clock::time_point now) {
  // With 3 retries, attempts 1 to 3 may be followed by another and attempt 4 stops. Checked before
  // Retry-After, so a 401 that carries one is still final.
  if (attempt < 1 || attempt > policy.retries || !worthAnotherAttempt(failure)) return std::nullopt;
  const milliseconds cap = policy.maxRetryAfter;
  if (!failure.retryAfter.empty()) {
    // The wait asked for is capped but gets no jitter.
    if (const auto asked = ParseRetryAfter(failure.retryAfter, now)) return std::min<milliseconds>(*asked, cap);
  }
  // Doubled per attempt; the exponent is bounded so that the double stays finite.
  double wait = static_cast<double>(policy.firstDelay.count());
  for (int i = 1; i < std::min(attempt, 64); ++i) wait *= 2;
  // Attempt 2 with a first delay of 1000 ms and jitter 0.5: 2000 * 1.25 = 2500 ms.
  wait *= 1.0 + std::clamp(jitter, 0.0, 1.0) / 2;
  // Capped while still a double: after 63 doublings the value would not fit the long long of the
  // cast below.
  const double capped = std::min(wait, static_cast<double>(cap.count()));
  return milliseconds(static_cast<long long>(capped));
}

}  // namespace vexlat::network
