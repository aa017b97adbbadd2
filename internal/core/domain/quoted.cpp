/*
 * Rewrites line breaks in one pass over the bytes and copies everything else, quotes and
 * backslashes included.
 */
#include "internal/core/domain/quoted.hpp"

namespace vexlat::domain {

std::string EscapedLineBreaks(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  const auto hex = [&out](unsigned char c) {
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, since where plain char is signed a byte such as 0xC2 would be negative and match
    // no branch.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x0A && c <= 0x0D) {
      hex(c);
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
      hex(c);  // U+0085, next line: as bytes, the way a C1 control is shown
      hex(0x85);
      ++i;
    } else if (c == 0xE2 && text.substr(i + 1, 2) == "\x80\xA8") {
      // On the last byte i + 1 equals the size, so substr gives an empty view and a cut sequence
      // is copied.
      out += "\\u{2028}";
      i += 2;
    } else if (c == 0xE2 && text.substr(i + 1, 2) == "\x80\xA9") {
      out += "\\u{2029}";
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Quoted(std::string_view text) { return "\"" + EscapedLineBreaks(text) + "\""; }

}  // namespace vexlat::domain
