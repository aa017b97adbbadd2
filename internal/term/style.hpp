#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "internal/term/color.hpp"

namespace term {

// Text attributes, at most one foreground colour and padding. A plain value:
// the setters return modified copies.
class Style {
 public:
  [[nodiscard]] constexpr Style Bold() const { return with(kBold); }
  [[nodiscard]] constexpr Style Faint() const { return with(kFaint); }
  [[nodiscard]] constexpr Style Italic() const { return with(kItalic); }
  [[nodiscard]] constexpr Style Blink() const { return with(kBlink); }
  [[nodiscard]] constexpr Style Reverse() const { return with(kReverse); }
  // A palette index ("12") or a 24-bit colour ("#rrggbb"); anything else sets no colour.
  [[nodiscard]] constexpr Style Foreground(std::string_view color) const;
  [[nodiscard]] constexpr Style Padding(int top, int right, int bottom, int left) const;

  // The text styled line by line: lines of a multi-line text are filled with
  // spaces to the widest one, every line carries its own escape sequences, and
  // padding surrounds the block with blank rows and columns.
  std::string Render(std::string_view text) const;
  std::string Render(std::string_view text, ColorProfile profile) const;

  // The escape sequence that switches this style on for `profile` (empty when
  // it sets nothing the profile shows).
  std::string Sequence(ColorProfile profile) const;

 private:
  enum Attribute : std::uint8_t { kBold = 1, kFaint = 2, kItalic = 4, kBlink = 8, kReverse = 16 };
  [[nodiscard]] constexpr Style with(Attribute a) const {
    Style s = *this;
    s.attributes_ |= a;
    return s;
  }

  std::uint8_t attributes_ = 0;
  // The colour in place of a std::string, so that a style can be a constant
  // built into the program rather than one constructed at every start: "#rrggbb"
  // as given, a palette index as its number (at most "255"), else nothing.
  std::array<char, 7> foreground_{};
  std::uint8_t foregroundSize_ = 0;
  int padTop_ = 0;
  int padRight_ = 0;
  int padBottom_ = 0;
  int padLeft_ = 0;
};

constexpr Style Style::Foreground(std::string_view color) const {
  Style s = *this;
  s.foregroundSize_ = 0;
  if (color.size() == s.foreground_.size() && color.front() == '#') {
    // Its digits are checked where it is drawn, as any other colour's.
    for (std::size_t i = 0; i < color.size(); ++i) s.foreground_[i] = color[i];
    s.foregroundSize_ = static_cast<std::uint8_t>(color.size());
    return s;
  }
  // A palette index is read as std::from_chars reads an int (a minus sign
  // taken), which the drawing did before: "007" and "-0" are indexes too.
  std::size_t i = color.starts_with('-') ? 1 : 0;
  if (i == color.size()) return s;
  int index = 0;
  for (; i < color.size(); ++i) {
    if (color[i] < '0' || color[i] > '9') return s;
    index = index * 10 + (color[i] - '0');
    if (index > 255) return s;  // no colour, as for any index past the palette
  }
  if (index != 0 && color.front() == '-') return s;
  char digits[3] = {};
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + index % 10);
    index /= 10;
  } while (index > 0);
  for (int d = 0; d < count; ++d) s.foreground_[static_cast<std::size_t>(d)] = digits[count - 1 - d];
  s.foregroundSize_ = static_cast<std::uint8_t>(count);
  return s;
}

constexpr Style Style::Padding(int top, int right, int bottom, int left) const {
  Style s = *this;
  s.padTop_ = std::max(0, top);
  s.padRight_ = std::max(0, right);
  s.padBottom_ = std::max(0, bottom);
  s.padLeft_ = std::max(0, left);
  return s;
}

}  // namespace term
