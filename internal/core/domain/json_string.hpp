#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace vexlat::domain {

// A JSON string's body as the library's lexer reads it: its escapes and its UTF-8.

// The value of a \uXXXX escape starting at `at`, or -1 when there is none.
long UnicodeEscapeAt(std::string_view text, size_t at);

bool IsHighSurrogate(long v);
bool IsLowSurrogate(long v);

// A body that stands as the library takes it, up to its closing quote.
struct PlainBody {
  size_t end = 0;   // where its closing quote stands
  size_t size = 0;  // the size of its value, escapes decoded
};

// The body starting at `at`, when everything up to its closing quote is printable
// ASCII, UTF-8, an escape the library takes or a surrogate pair; nullopt at the
// first thing that is not (a control byte, a broken escape, a lone surrogate,
// bytes that are not UTF-8, the text's end), which is left to the library.
std::optional<PlainBody> MeasureBody(std::string_view text, size_t at);

// Writes the value of a body MeasureBody accepted to `out`, which has room for
// its size and may be the body's own first byte or any place before it (the
// value is never longer than the body, and each byte is read before it is written over).
void DecodeBody(std::string_view body, char* out);

}  // namespace vexlat::domain
