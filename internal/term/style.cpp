/*
 * Builds the terminal text of a Style. Render replaces tabs before it measures anything, takes one
 * Sequence for the whole block, then puts it and a reset around each line that is not empty.
 * Padding stays outside the sequences, so it is plain blank space even under reverse video.
 */
#include "internal/term/style.hpp"

#include <algorithm>
#include <vector>

#include "internal/term/color.hpp"
#include "internal/term/width.hpp"
#include "internal/term/wrap.hpp"

namespace term {
namespace {

// The text's lines with each tab as four spaces: a tab would move the cursor
// by an unknown amount.
std::vector<std::string> linesWithoutTabs(std::string_view text) {
  std::vector<std::string> lines = SplitLines(text);
  for (auto& line : lines) {
    std::string out;
    for (char c : line) {
      if (c == '\t') {
        out += "    ";
      } else {
        out += c;
      }
    }
    line = std::move(out);
  }
  return lines;
}

}  // namespace

std::string Style::Sequence(ColorProfile profile) const {
  // Monochrome passes this check, so it still gets its attributes.
  if (profile == ColorProfile::NoColor) return {};
  std::string params;
  auto add = [&](std::string_view p) {
    if (p.empty()) return;
    if (!params.empty()) params += ';';
    params += p;
  };
  if (attributes_ & kBold) add("1");
  if (attributes_ & kFaint) add("2");
  if (attributes_ & kItalic) add("3");
  if (attributes_ & kBlink) add("5");
  if (attributes_ & kReverse) add("7");
  add(ForegroundParams(std::string_view(foreground_.data(), foregroundSize_), profile));
  // An escape sequence with no parameters would act as a reset, not as nothing.
  if (params.empty()) return {};
  return "\x1b[" + params + "m";
}

std::string Style::Render(std::string_view text) const { return Render(text, OutputColorProfile()); }

std::string Style::Render(std::string_view text, ColorProfile profile) const {
  std::vector<std::string> lines = linesWithoutTabs(text);
  std::vector<int> widths;
  int widest = 0;
  for (const auto& line : lines) {
    widths.push_back(StringWidth(line));
    widest = std::max(widest, widths.back());
  }
  const std::string on = Sequence(profile);
  const std::string left(static_cast<std::size_t>(padLeft_), ' ');
  const std::string right(static_cast<std::size_t>(padRight_), ' ');
  // For "ab" with two columns of padding on each side this is 2 + 2 + 2 = 6 spaces.
  const std::string blank(static_cast<std::size_t>(widest + padLeft_ + padRight_), ' ');
  std::string out;
  for (int i = 0; i < padTop_; ++i) {
    if (i > 0) out += '\n';
    out += blank;
  }
  bool firstLine = true;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!firstLine || padTop_ > 0) out += '\n';
    firstLine = false;
    std::string body = lines[i];
    // The fill joins the body before the sequence goes on, so an empty line among wider ones is
    // styled too.
    if (lines.size() > 1) body.append(static_cast<std::size_t>(widest - widths[i]), ' ');
    out += left;
    if (!on.empty() && !body.empty()) {
      out += on;
      out += body;
      out += "\x1b[0m";
    } else {
      out += body;
    }
    out += right;
  }
  // Each row's line break goes before it, so none follows the last row.
  for (int i = 0; i < padBottom_; ++i) {
    out += '\n';
    out += blank;
  }
  return out;
}

}  // namespace term
