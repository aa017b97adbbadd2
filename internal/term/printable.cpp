#include "internal/term/printable.hpp"

#include <utf8proc.h>

#include "internal/sys/utf8.hpp"

namespace term {
namespace {

enum class Kind {
  Text,
  Control,  // a terminal may act on it or misread it: shown as its bytes
  Format,   // invisible, or reorders or breaks the line around it: shown as its code point
};

// One code point of the text, or one byte where the text is no valid UTF-8.
struct Unit {
  std::size_t size;
  Kind kind;
  utf8proc_int32_t codePoint;
};

// Format characters (bidi overrides and isolates, zero-width marks, the BOM)
// make a name read other than it is; the two Unicode line breaks start a line.
bool isFormat(utf8proc_int32_t cp) {
  return cp == 0x2028 || cp == 0x2029 || utf8proc_category(cp) == UTF8PROC_CATEGORY_CF;
}

Unit unitAt(std::string_view text, std::size_t pos) {
  const auto c = static_cast<unsigned char>(text[pos]);
  if (c < 0x80) return {1, c < 0x20 || c == 0x7F ? Kind::Control : Kind::Text, c};
  const sys::Utf8Char decoded = sys::DecodeUtf8(text, pos);
  // The decoder refuses overlong forms, surrogates and truncated sequences: a
  // terminal that is not in UTF-8 mode would read such bytes as C1 controls.
  if (decoded.length == 0) return {1, Kind::Control, -1};
  const utf8proc_int32_t cp = decoded.codePoint;
  const Kind kind = cp <= 0x9F ? Kind::Control : isFormat(cp) ? Kind::Format : Kind::Text;
  return {decoded.length, kind, cp};
}

constexpr char kHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";

// \u{XXXX}: uppercase hexadecimal, at least four digits.
void appendCodePoint(utf8proc_int32_t cp, std::string& out) {
  int digits = 4;
  while (digits < 8 && (cp >> (4 * digits)) != 0) ++digits;
  out += "\\u{";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kUpperHex[(cp >> shift) & 0xF];
  out += '}';
}

template <class OnUnit>
std::string rewrite(std::string_view text, OnUnit onUnit) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const Unit unit = unitAt(text, pos);
    const std::string_view bytes = text.substr(pos, unit.size);
    if (unit.kind == Kind::Text) out.append(bytes);
    else onUnit(unit, bytes, out);
    pos += unit.size;
  }
  return out;
}

}  // namespace

std::string Printable(std::string_view text, LineBreaks lineBreaks) {
  return rewrite(text, [lineBreaks](const Unit& unit, std::string_view bytes, std::string& out) {
    if (bytes == "\n" && lineBreaks == LineBreaks::Keep) {
      out += '\n';
      return;
    }
    if (unit.kind == Kind::Format) {
      appendCodePoint(unit.codePoint, out);
      return;
    }
    for (unsigned char c : bytes) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  });
}

std::string WithoutControls(std::string_view text) {
  return rewrite(text, [](const Unit&, std::string_view, std::string&) {});
}

}  // namespace term
