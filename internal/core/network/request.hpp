#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "internal/core/conf/conf.hpp"
#include "internal/core/domain/json.hpp"
#include "internal/core/domain/records.hpp"
#include "internal/core/error.hpp"
#include "internal/core/network/retry_policy.hpp"
#include "internal/core/network/transport.hpp"

namespace vexlat::network {

// The compiled-in address of the service's API, without a trailing "/".
extern const std::string_view BaseURL;

// The largest body an answer may have: far beyond any real answer, so that a
// broken service cannot make the client hold gigabytes. An export carries a
// whole translation file.
template <class T>
inline constexpr std::size_t MaxAnswerBytes = std::size_t{16} << 20;
template <>
inline constexpr std::size_t MaxAnswerBytes<std::optional<domain::CodecFile>> = std::size_t{1} << 30;

// Decodes the first JSON value of a 200 answer's body by the reading rules.
// The body is handed over: an export's file text keeps the body's buffer.
template <class T>
Result<T> DecodeAnswer(std::string&& body) {
  auto value = domain::TakeFirstValue<T>(std::move(body));
  if (!value) value.error().kind = ErrorKind::Unreadable;
  return value;
}

// How one request goes about its attempts. The default is the interface's:
// one attempt within RequestTimeLimit.
struct Attempts {
  RetryPolicy policy{.retries = 0};
  // Each attempt's own limit, counted from its start.
  std::chrono::milliseconds timeout = RequestTimeLimit;
  // Told before each wait: the failure, the attempt that follows it (2 for the
  // first retry), the most attempts there will be, and the wait.
  std::function<void(const Error& failure, int nextAttempt, int maxAttempts, std::chrono::milliseconds wait)>
      onRetry = {};
};

// The body of the first 200 answer among the attempts that `attempts` allows,
// or the last failure. The first attempt's deadline is `firstDeadline`, each
// later one gets the whole timeout from its own start.
Result<std::string> FetchBodyWithRetries(const Url& url, const std::string& apiKey, std::size_t maxBytes,
                                         std::chrono::steady_clock::time_point firstDeadline,
                                         const Attempts& attempts);

// GET of baseUrl + path (joined as they are: nothing inserted, nothing escaped)
// with the stored API key; a 200 answer's first JSON value, decoded as a T.
// Tests and benchmarks pass another address than the compiled-in one. Only the
// exchange is tried again: an answer that does not read is final.
template <class T>
Result<T> Get(std::string_view path, std::string_view baseUrl = BaseURL, const Attempts& attempts = {}) {
  const auto deadline = std::chrono::steady_clock::now() + attempts.timeout;
  // The address is parsed before the configuration is read, so a bad one is
  // reported even when the configuration cannot be.
  std::string text;
  text.reserve(baseUrl.size() + path.size());
  text.append(baseUrl).append(path);
  auto url = Url::Parse(text);
  if (!url) return std::unexpected(std::move(url.error()));
  auto conf = conf::Instance();
  if (!conf) return std::unexpected(std::move(conf.error()));

  auto body = FetchBodyWithRetries(*url, (*conf)->ApiKey, MaxAnswerBytes<T>, deadline, attempts);
  if (!body) return std::unexpected(std::move(body.error()));
  return DecodeAnswer<T>(std::move(*body));  // what is left of the body is freed before the caller goes on
}

}  // namespace vexlat::network
