#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/term/color.hpp"

namespace term {

// Text attributes, at most one foreground colour and padding. A plain value:
// the setters return modified copies.
class Style {
 public:
  [[nodiscard]] Style Bold() const;
  [[nodiscard]] Style Faint() const;
  [[nodiscard]] Style Italic() const;
  [[nodiscard]] Style Blink() const;
  [[nodiscard]] Style Reverse() const;
  // A palette index ("12") or a 24-bit colour ("#rrggbb"); anything else sets no colour.
  [[nodiscard]] Style Foreground(std::string color) const;
  [[nodiscard]] Style Padding(int top, int right, int bottom, int left) const;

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
  [[nodiscard]] Style with(Attribute a) const;

  std::uint8_t attributes_ = 0;
  std::string foreground_;
  int padTop_ = 0;
  int padRight_ = 0;
  int padBottom_ = 0;
  int padLeft_ = 0;
};

}  // namespace term
