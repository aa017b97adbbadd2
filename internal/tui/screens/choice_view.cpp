/*
 * Works out which lines fit a terminal height, then joins those lines and trims the frame to
 * match.
 */
#include "internal/tui/screens/choice_view.hpp"

#include <algorithm>
#include <vector>

#include "internal/tui/utils/utils.hpp"

namespace vexlat::tui::screens {

ChoiceLayout FitChoice(std::int64_t height, int gapBeforeHint) {
  ChoiceLayout layout;
  layout.gap = gapBeforeHint;
  if (height <= 0) return layout;
  // The frame's two rows, the title, its blank line, the gap and the hint.
  const std::int64_t others = 5 + gapBeforeHint;
  layout.rows = static_cast<std::size_t>(std::max<std::int64_t>(1, height - others));
  std::int64_t left = height - static_cast<std::int64_t>(layout.rows);
  if (left >= others) return layout;
  // Takes one row from what is left, or reports that none is; the order of the calls below is
  // therefore the order of priority. For height 7 and gap 2, one row goes to the choice and 6 are
  // left; five calls succeed and the gap gets the last one.
  auto keep = [&left] { return left-- > 0; };
  layout.hint = keep();
  layout.title = keep();
  layout.frameBottom = keep();
  layout.frameTop = keep();
  layout.titleGap = keep();
  int gap = 0;
  while (gap < gapBeforeHint && keep()) ++gap;
  layout.gap = gap;
  return layout;
}

std::string ChoiceView(const ChoiceLayout& layout, std::string_view title, std::string_view rows,
                       std::string_view hint) {
  std::vector<std::string_view> lines;
  if (layout.title) lines.push_back(title);
  if (layout.titleGap) lines.push_back("");
  // The join below adds the line break itself; keeping this one would add a blank line.
  if (rows.ends_with('\n')) rows.remove_suffix(1);
  lines.push_back(rows);
  for (int i = 0; i < layout.gap; ++i) lines.push_back("");
  if (layout.hint) lines.push_back(hint);
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  std::string framed = utils::Pad(text);
  // Pad always frames; rows of the frame that do not fit go.
  if (!layout.frameTop) framed.erase(0, framed.find('\n') + 1);
  // The last line break starts the frame's bottom row, so erasing from there leaves no trailing
  // break.
  if (!layout.frameBottom) framed.erase(framed.rfind('\n'));
  return framed;
}

}  // namespace vexlat::tui::screens
