#pragma once

#include <utf8proc.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

// The program's one UTF-8 decoder and encoder: utf8proc's, behind the casts
// between chars and its own byte and size types.
namespace sys {

// One code point read from a text.
struct Utf8Char {
  std::int32_t codePoint = -1;
  // The bytes it takes; 0 where no valid UTF-8 sequence starts (a stray or
  // broken byte, an overlong form, a surrogate, past U+10FFFF, a sequence cut
  // by the text's end), and at the end itself.
  std::size_t length = 0;
};

// The code point whose bytes start at `at` in `text`.
inline Utf8Char DecodeUtf8(std::string_view text, std::size_t at = 0) {
  if (at >= text.size()) return {};
  utf8proc_int32_t codePoint = -1;
  const utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at),
                                              static_cast<utf8proc_ssize_t>(text.size() - at), &codePoint);
  if (n <= 0) return {};
  return {codePoint, static_cast<std::size_t>(n)};
}

// Writes the UTF-8 bytes of `codePoint` (at most 4) to `out`; returns how many.
inline std::size_t EncodeUtf8(std::int32_t codePoint, char* out) {
  return static_cast<std::size_t>(utf8proc_encode_char(codePoint, reinterpret_cast<utf8proc_uint8_t*>(out)));
}

}  // namespace sys
