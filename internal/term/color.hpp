#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace term {

// What an output shows: NoColor takes no escape sequences at all (not a
// terminal, or TERM=dumb); Monochrome takes attributes such as bold and reverse
// video but no colour (NO_COLOR); the others take colours of their depth.
enum class ColorProfile { NoColor, Monochrome, Ansi16, Ansi256, TrueColor };

// The profile of the terminal behind `fd`, from isatty, NO_COLOR, TERM and COLORTERM.
ColorProfile DetectColorProfile(int fd);
// The same for an output already known to be a terminal or not.
ColorProfile ColorProfileOf(bool isTerminal);
// The profile views are drawn for: the one a session chose for its output
// (UseOutputColorProfile), else standard output's, detected on first use.
ColorProfile OutputColorProfile();
void UseOutputColorProfile(ColorProfile profile);

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
  bool operator==(const Rgb&) const = default;
};

// "#rrggbb" (either case) → its colour; anything else → nothing.
std::optional<Rgb> ParseHexColor(std::string_view text);
std::string HexColor(Rgb color);  // "#rrggbb", lower case

// The RGB value of an xterm palette index (0–255, the 16 base colours as xterm draws them).
Rgb PaletteColor(int index);
// Nearest palette entry among the 256 (cube and grey ramp only) or the first 16.
int NearestAnsi256(Rgb color);
int NearestAnsi16(Rgb color);

// The SGR parameters ("38;2;r;g;b", "38;5;n", "94") of a foreground colour
// given as "12" or "#rrggbb" for the profile; empty when there is none.
std::string ForegroundParams(std::string_view color, ColorProfile profile);

// The blend of two colours at t (0 → a, 1 → b), interpolated in CIE L*u*v*.
Rgb BlendLuv(Rgb a, Rgb b, double t);

}  // namespace term
