#include "internal/term/style.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "internal/term/color.hpp"
#include "internal/term/width.hpp"

namespace term {
namespace {

std::string_view env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t nl = text.find('\n', start);
    std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string out;
    // A tab would move the cursor by an unknown amount; four spaces keep widths right.
    for (char c : line) {
      if (c == '\t') {
        out += "    ";
      } else {
        out += c;
      }
    }
    lines.push_back(std::move(out));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace

ColorProfile DetectColorProfile(int fd) {
  if (!isatty(fd)) return ColorProfile::NoColor;
  std::string_view termName = env("TERM");
  if (termName == "dumb") return ColorProfile::NoColor;
  // NO_COLOR asks for no colour, not for no attributes: a cursor drawn in
  // reverse video must stay visible.
  if (!env("NO_COLOR").empty()) return ColorProfile::Monochrome;
  std::string_view colorTerm = env("COLORTERM");
  if (colorTerm == "truecolor" || colorTerm == "24bit") return ColorProfile::TrueColor;
  if (termName.find("256color") != std::string_view::npos) return ColorProfile::Ansi256;
  return ColorProfile::Ansi16;
}

ColorProfile OutputColorProfile() {
  static const ColorProfile profile = DetectColorProfile(STDOUT_FILENO);
  return profile;
}

Style Style::with(Attribute a) const {
  Style s = *this;
  s.attributes_ |= a;
  return s;
}

Style Style::Bold() const { return with(kBold); }
Style Style::Faint() const { return with(kFaint); }
Style Style::Italic() const { return with(kItalic); }
Style Style::Blink() const { return with(kBlink); }
Style Style::Reverse() const { return with(kReverse); }

Style Style::Foreground(std::string color) const {
  Style s = *this;
  s.foreground_ = std::move(color);
  return s;
}

Style Style::Padding(int top, int right, int bottom, int left) const {
  Style s = *this;
  s.padTop_ = std::max(0, top);
  s.padRight_ = std::max(0, right);
  s.padBottom_ = std::max(0, bottom);
  s.padLeft_ = std::max(0, left);
  return s;
}

std::string Style::Sequence(ColorProfile profile) const {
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
  add(ForegroundParams(foreground_, profile));
  if (params.empty()) return {};
  return "\x1b[" + params + "m";
}

std::string Style::Render(std::string_view text) const { return Render(text, OutputColorProfile()); }

std::string Style::Render(std::string_view text, ColorProfile profile) const {
  std::vector<std::string> lines = splitLines(text);
  std::vector<int> widths;
  int widest = 0;
  for (const auto& line : lines) {
    widths.push_back(StringWidth(line));
    widest = std::max(widest, widths.back());
  }
  const std::string on = Sequence(profile);
  const std::string left(static_cast<std::size_t>(padLeft_), ' ');
  const std::string right(static_cast<std::size_t>(padRight_), ' ');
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
  for (int i = 0; i < padBottom_; ++i) {
    out += '\n';
    out += blank;
  }
  return out;
}

}  // namespace term
