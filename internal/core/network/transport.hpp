#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "internal/core/error.hpp"

// The one HTTPS exchange, over libcurl: a GET of an address with an API key,
// bounded in time and in the size of its body. It knows nothing of where the
// address or the key come from; its caller hands both in, one record per attempt.
namespace vexlat::network {

// The whole exchange (connect, send, wait, body) must end within this time.
inline constexpr std::chrono::milliseconds RequestTimeLimit{5000};

struct Request;
Result<std::string> FetchBody(const Request& request);

// An address as libcurl parsed it. Parsing is a step of its own, so that a
// caller can report a bad address before it reads anything else; one parsed
// address serves its requests one after another (a retry reuses it).
class Url {
 public:
  // Loads libcurl on first use, on the calling thread: a library that cannot be
  // loaded gives its loading error; a text libcurl cannot parse (or one holding
  // a NUL), libcurl's own.
  static Result<Url> Parse(const std::string& text);

 private:
  struct Parsed;
  explicit Url(std::shared_ptr<const Parsed> parsed) : parsed_(std::move(parsed)) {}
  std::shared_ptr<const Parsed> parsed_;
  friend class Exchange;
};

// One attempt at one exchange.
struct Request {
  Url url;
  // Sent as X-API-Key exactly, possibly empty; one holding a line break or a
  // NUL is refused before anything is sent.
  std::string apiKey;
  // The largest body taken, judged on the bytes as decoded.
  std::size_t maxBytes = 0;
  // When the whole exchange must have ended, counted by the caller from where
  // its request began.
  std::chrono::steady_clock::time_point deadline;
};

// Sends the request and returns the body of a 200 answer. Every other status
// ("Unauthorized status code: 401", "Forbidden status code: 403", "Unexpected
// status code: %d"; such a body is not read), every transport failure, the
// deadline, and a body longer than maxBytes (refused as soon as it is known to
// be) is an error.
Result<std::string> FetchBody(const Request& request);

}  // namespace vexlat::network
