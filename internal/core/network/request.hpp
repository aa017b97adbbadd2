#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "internal/core/domain/json.hpp"
#include "internal/core/domain/records.hpp"
#include "internal/core/error.hpp"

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
  return domain::TakeFirstValue<T>(std::move(body));
}

// The whole exchange (connect, send, wait, body) must end within this time.
inline constexpr int RequestTimeLimitMs = 5000;

// GET of baseUrl + path with the stored API key. Returns the body of a 200
// answer; every other status, every transport failure, and a body longer than
// maxBytes (refused as soon as it is known to be) is an error.
Result<std::string> FetchBody(std::string_view baseUrl, std::string_view path, std::size_t maxBytes);

// GET of baseUrl + path with the stored API key; a 200 answer's first JSON value
// is decoded into `destination`. The service's *From operations pass another
// address than the compiled-in one: the sandbox in tests, a local server in benchmarks.
template <class T>
Status GetFrom(std::string_view baseUrl, std::string_view path, T& destination) {
  Result<T> value;
  {
    auto body = FetchBody(baseUrl, path, MaxAnswerBytes<T>);
    if (!body) return std::unexpected(std::move(body.error()));
    value = DecodeAnswer<T>(std::move(*body));
  }  // what is left of the body is freed here, before the caller goes on
  if (!value) return std::unexpected(std::move(value.error()));
  destination = std::move(*value);
  return {};
}

// GetFrom on the compiled-in address.
template <class T>
Status Get(std::string_view path, T& destination) {
  return GetFrom(BaseURL, path, destination);
}

}  // namespace vexlat::network
