/*
 * Draws the bar as one string: the percentage is formatted first, the cells share the width it
 * leaves, and the fraction decides how many are filled.
 */
#include "internal/widgets/progress.hpp"

#include <algorithm>
#include <cstdio>

#include "internal/term/color.hpp"
#include "internal/term/width.hpp"

namespace widgets {
namespace {

// std::round for a value from 0 to INT_MAX, halves up, without the maths
// library: the part below the integer is exact to subtract.
int roundHalfUp(double value) {
  const int whole = static_cast<int>(value);
  return value - whole >= 0.5 ? whole + 1 : whole;
}

}  // namespace

Progress::Progress(int width, std::string fromColor, std::string toColor)
    : width_(width), from_(std::move(fromColor)), to_(std::move(toColor)) {}

void Progress::SetWidth(int width) { width_ = width; }

std::string Progress::ViewAs(double fraction) const { return ViewAs(fraction, term::OutputColorProfile()); }

std::string Progress::ViewAs(double fraction, term::ColorProfile profile) const {
  if (!(fraction >= 0.0)) fraction = 0.0;  // NaN too
  fraction = std::min(fraction, 1.0);

  char percent[16];
  // The fraction is within 0 to 1 by now, so the text takes five columns, from "   0%" to " 100%".
  std::snprintf(percent, sizeof percent, " %3.0f%%", fraction * 100.0);
  const int cells = std::max(0, width_ - term::StringWidth(percent));
  // Width 10 leaves 5 cells; at one half that is 2.5, which rounds up to 3.
  const int filled = std::clamp(roundHalfUp(cells * fraction), 0, cells);

  std::string out;
  auto from = term::ParseHexColor(from_);
  auto to = term::ParseHexColor(to_);
  for (int i = 0; i < filled; ++i) {
    std::string color = from_;
    // If either colour cannot be parsed as hex, the filled cells take the first one as given.
    if (from && to) {
      // A single cell would divide by 0, so it takes the middle of the blend.
      double t = filled == 1 ? 0.5 : static_cast<double>(i) / static_cast<double>(filled - 1);
      color = term::HexColor(term::BlendLuv(*from, *to, t));
    }
    out += term::Style().Foreground(color).Render("\xE2\x96\x88", profile);  // "█"
  }
  const std::string empty = term::Style().Foreground(kEmptyColor).Render("\xE2\x96\x91", profile);  // "░"
  for (int i = filled; i < cells; ++i) out += empty;
  out += percent;
  return out;
}

}  // namespace widgets
