#pragma once

#include <expected>
#include <string>

namespace vexlat {

// What kind of failure an error is, as far as trying again is concerned.
enum class ErrorKind {
  Other,        // refused names, the file system, settings, other transport failures
  Transient,    // the connection was refused or reset, the name did not resolve, the time ran out
  HttpStatus,   // the service (or what stood in for it) answered with a status other than 200
  Certificate,  // the peer's certificate is not trusted by the trust store in use
  Unreadable,   // a 200 answer that is not the JSON expected
};

// An expected failure: the text the user will read, unchanged from where it
// arose, and what the transport learnt of it (for a retry policy and hints).
struct Error {
  std::string text;
  ErrorKind kind = ErrorKind::Other;
  int httpStatus = 0;      // with HttpStatus
  std::string retryAfter = {};  // the answer's raw Retry-After value, empty when it had none
  std::string reason = {};      // a transport failure's short reason (its code's name), else empty
};

template <class T>
using Result = std::expected<T, Error>;

using Status = std::expected<void, Error>;

inline std::unexpected<Error> Fail(std::string text) { return std::unexpected(Error{std::move(text)}); }

}  // namespace vexlat
