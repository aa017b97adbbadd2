#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "internal/core/conf/conf.hpp"
#include "internal/core/domain/json.hpp"
#include "internal/core/domain/records.hpp"
#include "internal/core/error.hpp"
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
  return domain::TakeFirstValue<T>(std::move(body));
}

// The request record of a GET of baseUrl + path (joined as they are: nothing
// inserted, nothing escaped) with the stored API key, its time limit counted
// from now and the bound of a T's answer.
template <class T>
Result<Request> NewRequest(std::string_view path, std::string_view baseUrl) {
  const auto deadline = std::chrono::steady_clock::now() + RequestTimeLimit;
  // The address is parsed before the configuration is read, so a bad one is
  // reported even when the configuration cannot be.
  std::string text;
  text.reserve(baseUrl.size() + path.size());
  text.append(baseUrl).append(path);
  auto url = Url::Parse(text);
  if (!url) return std::unexpected(std::move(url.error()));
  auto conf = conf::Instance();
  if (!conf) return std::unexpected(std::move(conf.error()));
  return Request{.url = std::move(*url), .apiKey = (*conf)->ApiKey, .maxBytes = MaxAnswerBytes<T>, .deadline = deadline};
}

// GET of baseUrl + path with the stored API key; a 200 answer's first JSON
// value, decoded as a T. Tests and benchmarks pass another address than the
// compiled-in one.
template <class T>
Result<T> Get(std::string_view path, std::string_view baseUrl = BaseURL) {
  auto request = NewRequest<T>(path, baseUrl);
  if (!request) return std::unexpected(std::move(request.error()));
  auto body = FetchBody(*request);
  if (!body) return std::unexpected(std::move(body.error()));
  return DecodeAnswer<T>(std::move(*body));  // what is left of the body is freed before the caller goes on
}

}  // namespace vexlat::network
