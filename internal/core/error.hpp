#pragma once

#include <expected>
#include <string>

namespace vexlat {

// An expected failure: the text the user will read, unchanged from where it arose.
struct Error {
  std::string text;
};

template <class T>
using Result = std::expected<T, Error>;

using Status = std::expected<void, Error>;

inline std::unexpected<Error> Fail(std::string text) { return std::unexpected(Error{std::move(text)}); }

}  // namespace vexlat
