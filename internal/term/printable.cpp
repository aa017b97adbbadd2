#include "internal/term/printable.hpp"

#include <utf8proc.h>

namespace term {
namespace {

// One code point of the text, or one byte where the text is no valid UTF-8.
struct Unit {
  std::size_t size;
  bool control;  // a terminal may act on it or misread it
};

Unit unitAt(std::string_view text, std::size_t pos) {
  const auto c = static_cast<unsigned char>(text[pos]);
  if (c < 0x80) return {1, c < 0x20 || c == 0x7F};
  utf8proc_int32_t cp = 0;
  const auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + pos),
                                  static_cast<utf8proc_ssize_t>(text.size() - pos), &cp);
  // utf8proc refuses overlong forms, surrogates and truncated sequences: a
  // terminal that is not in UTF-8 mode would read such bytes as C1 controls.
  if (n <= 0) return {1, true};
  return {static_cast<std::size_t>(n), cp <= 0x9F};
}

template <class OnControl>
std::string rewrite(std::string_view text, OnControl onControl) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const Unit unit = unitAt(text, pos);
    const std::string_view bytes = text.substr(pos, unit.size);
    if (unit.control) onControl(bytes, out);
    else out.append(bytes);
    pos += unit.size;
  }
  return out;
}

}  // namespace

std::string Printable(std::string_view text, LineBreaks lineBreaks) {
  return rewrite(text, [lineBreaks](std::string_view bytes, std::string& out) {
    if (bytes == "\n" && lineBreaks == LineBreaks::Keep) {
      out += '\n';
      return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    for (unsigned char c : bytes) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  });
}

std::string WithoutControls(std::string_view text) {
  return rewrite(text, [](std::string_view, std::string&) {});
}

}  // namespace term
