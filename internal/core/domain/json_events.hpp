#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/core/error.hpp"

namespace vexlat::domain {

// One null, bool, number or string as read.
struct Scalar {
  enum class Kind { Null, Bool, Integer, Unsigned, Float, String };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::int64_t integer = 0;
  std::uint64_t unsignedInteger = 0;

  // A string's value or a float's literal.
  std::string_view Text() const { return elided ? *elided : std::string_view(*lexed); }
  // A string's value, moved out of the reader (or copied once from the input).
  std::string Take() const { return elided ? std::string(*elided) : std::move(*lexed); }

  std::string* lexed = nullptr;
  // A long string's body, straight from the input (see ParseEventsInPlace).
  std::optional<std::string_view> elided;
};

// Receives the parts of one JSON value in document order. Nothing is kept for
// it: whatever it does not store costs no memory.
class EventSink {
 public:
  virtual void Value(const Scalar& value) = 0;
  virtual void StartObject() = 0;
  virtual void Key(std::string_view key) = 0;
  virtual void EndObject() = 0;
  virtual void StartArray() = 0;
  virtual void EndArray() = 0;

 protected:
  ~EventSink() = default;
};

// Parses one value from the start of `text` into `sink`. With `whole`, anything
// but white space after it fails; otherwise what follows is ignored. The error
// is the reader's own, with the text it quotes cut to a sane length.
Status ParseEvents(std::string_view text, bool whole, EventSink& sink);

// As ParseEvents, but a text that needs repair is repaired in place, so that
// the long strings' bodies always lie in `text`: a caller that owns the text
// may then take its buffer for one of them instead of copying it.
Status ParseEventsInPlace(std::string& text, bool whole, EventSink& sink);

// The reader's error text with the token it quotes cut to its last bytes (where
// the fault is), so a huge faulty string does not become a huge error.
std::string CapReaderError(std::string_view text);

}  // namespace vexlat::domain
