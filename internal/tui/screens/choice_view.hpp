#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The view of the menu and the two lists: a title, the window of rows, the
// hint, framed by Pad, fitted to the terminal's height.
namespace vexlat::tui::screens {

// What fits in the height: how many rows of the choice and which other lines.
// When not everything fits, the pointer's row goes first, then the hint, the
// title, the frame's rows and last the blank lines.
struct ChoiceLayout {
  std::size_t rows = 0;  // the height of the window of rows; 0: every row
  bool title = true;
  bool titleGap = true;  // the blank line below the title
  int gap = 0;           // blank lines between the rows and the hint
  bool hint = true;
  bool frameTop = true;
  bool frameBottom = true;
  bool operator==(const ChoiceLayout&) const = default;
};

// The layout for `height` rows (0, before the first window-size message: no
// limit) with `gapBeforeHint` blank lines between the rows and the hint.
ChoiceLayout FitChoice(std::int64_t height, int gapBeforeHint);

// The framed view: `rows` holds the window's lines, each ending in "\n".
std::string ChoiceView(const ChoiceLayout& layout, std::string_view title, std::string_view rows,
                       std::string_view hint);

}  // namespace vexlat::tui::screens
