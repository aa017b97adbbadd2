#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "internal/core/domain/json.hpp"
#include "internal/core/domain/records.hpp"
#include "internal/core/error.hpp"

namespace vexlat::network {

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

}  // namespace vexlat::network
