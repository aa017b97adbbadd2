/*
 * Takes rendered bars apart into cells again and compares glyphs, colours and the percentage. The
 * cells helper reads true-colour output only, so the tests in other profiles compare whole
 * strings. One table covers a short bar with its exact gradient, another a long bar with its fill
 * count and end colours.
 */
#include "internal/widgets/progress.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdio>
#include <vector>

#include "internal/term/width.hpp"

namespace widgets {
namespace {

// Both glyphs are three bytes long in UTF-8, which the cells helper counts on.
constexpr const char* kFull = "\xE2\x96\x88";
constexpr const char* kEmpty = "\xE2\x96\x91";

struct Cell {
  std::string glyph;
  std::string color;  // "#rrggbb"
  bool operator==(const Cell&) const = default;
};

// Splits a true-colour bar into its cells and the percentage after them.
std::vector<Cell> cells(const std::string& bar, std::string& percent) {
  static const std::string open = "\x1b[38;2;";
  static const std::string close = "\x1b[0m";
  std::vector<Cell> out;
  std::size_t pos = 0;
  // Stops at the percentage, which has no colour sequence before it.
  while (bar.compare(pos, open.size(), open) == 0) {
    // The first m ends the colour sequence; the glyph takes bytes m + 1 to m + 3 and the reset
    // begins at m + 4.
    std::size_t m = bar.find('m', pos);
    int r = 0, g = 0, b = 0;
    EXPECT_EQ(std::sscanf(bar.c_str() + pos + open.size(), "%d;%d;%d", &r, &g, &b), 3);
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", r, g, b);
    std::string glyph = bar.substr(m + 1, 3);
    EXPECT_EQ(bar.compare(m + 4, close.size(), close), 0) << bar;
    out.push_back(Cell{glyph, hex});
    pos = m + 4 + close.size();
  }
  percent = bar.substr(pos);
  return out;
}

// Empty cells share one fixed colour, so only their number is given.
struct BarCase {
  int width;
  double fraction;
  std::vector<std::string> filled;  // colours of the filled cells
  int empty;
  std::string percent;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const BarCase& c, std::ostream* os) {
  *os << c.width << " at " << c.fraction;
}

class Bars : public ::testing::TestWithParam<BarCase> {};

TEST_P(Bars, CellsColoursAndPercentage) {
  const auto& c = GetParam();
  Progress bar(c.width, "#00e8ca", "#004f8e");
  std::string percent;
  std::string view = bar.ViewAs(c.fraction, term::ColorProfile::TrueColor);
  auto got = cells(view, percent);
  std::vector<Cell> want;
  for (const auto& color : c.filled) want.push_back(Cell{kFull, color});
  for (int i = 0; i < c.empty; ++i) want.push_back(Cell{kEmpty, "#606060"});
  EXPECT_EQ(percent, c.percent);
  EXPECT_EQ(term::StringWidth(view), c.width);
  EXPECT_EQ(got, want);
}

// Width 10 less five columns of percentage leaves 5 cells: 0.1 fills 0.5, rounded up to 1, and the
// value just over 0.3 fills a little over 1.5, so 2. Just under 1 the bar is already full and
// reads 100%.
INSTANTIATE_TEST_SUITE_P(
    Width10, Bars,
    ::testing::Values(BarCase{10, 0.0, {}, 5, "   0%"},
                      BarCase{10, 0.1, {"#009aa9"}, 4, "  10%"},  // one cell: the blend at one half
                      BarCase{10, 0.30000000000000004, {"#00e8ca", "#004f8e"}, 3, "  30%"},
                      BarCase{10, 0.5, {"#00e8ca", "#009aa9", "#004f8e"}, 2, "  50%"},
                      BarCase{10, 0.9999999999999999, {"#00e8ca", "#00c0b9", "#009aa9", "#00749a", "#004f8e"}, 0, " 100%"},
                      BarCase{10, 1.0, {"#00e8ca", "#00c0b9", "#009aa9", "#00749a", "#004f8e"}, 0, " 100%"}));

struct LongCase {
  double fraction;
  int filled;
  std::string percent;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const LongCase& c, std::ostream* os) {
  *os << c.fraction;
}

class LongBars : public ::testing::TestWithParam<LongCase> {};

TEST_P(LongBars, Width76) {
  Progress bar(76, "#00e8ca", "#004f8e");
  std::string percent;
  std::string view = bar.ViewAs(GetParam().fraction, term::ColorProfile::TrueColor);
  auto got = cells(view, percent);
  // 76 less the five columns of the percentage.
  ASSERT_EQ(got.size(), 71u);
  EXPECT_EQ(percent, GetParam().percent);
  EXPECT_EQ(term::StringWidth(view), 76);
  int filled = 0;
  while (filled < 71 && got[static_cast<std::size_t>(filled)].glyph == kFull) ++filled;
  EXPECT_EQ(filled, GetParam().filled);
  for (int i = filled; i < 71; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)], (Cell{kEmpty, "#606060"}));
  // A lone filled cell has the middle colour, so the ends are compared from two cells up.
  if (filled >= 2) {
    EXPECT_EQ(got.front().color, "#00e8ca");
    EXPECT_EQ(got[static_cast<std::size_t>(filled - 1)].color, "#004f8e");
  }
}

// Of 71 cells, 0.1 gives 7.1 and so 7, while 0.5 gives 35.5, which rounds up to 36.
INSTANTIATE_TEST_SUITE_P(Fractions, LongBars,
                         ::testing::Values(LongCase{0.0, 0, "   0%"}, LongCase{0.1, 7, "  10%"},
                                           LongCase{0.30000000000000004, 21, "  30%"}, LongCase{0.5, 36, "  50%"},
                                           LongCase{0.9999999999999999, 71, " 100%"}, LongCase{1.0, 71, " 100%"}));

TEST(Progress, GradientIsScaledToTheFilledPart) {
  Progress bar(76, "#00e8ca", "#004f8e");
  std::string percent;
  auto got = cells(bar.ViewAs(0.5, term::ColorProfile::TrueColor), percent);
  ASSERT_GE(got.size(), 36u);
  // With 36 filled cells, cell i blends at i / 35. Cells 17 and 18 lie on either side of the
  // middle, #009aa9.
  EXPECT_EQ(got[1].color, "#00e3c8");
  EXPECT_EQ(got[17].color, "#009caa");
  EXPECT_EQ(got[18].color, "#0098a8");
  EXPECT_EQ(got[34].color, "#00538f");
}

TEST(Progress, OutOfRangeFractionsAreClamped) {
  Progress bar(10, "#00e8ca", "#004f8e");
  // Drawn like 0, and 7.0 below like 1.
  EXPECT_EQ(bar.ViewAs(-0.5, term::ColorProfile::NoColor),
            "\xE2\x96\x91\xE2\x96\x91\xE2\x96\x91\xE2\x96\x91\xE2\x96\x91   0%");
  EXPECT_EQ(bar.ViewAs(7.0, term::ColorProfile::NoColor),
            "\xE2\x96\x88\xE2\x96\x88\xE2\x96\x88\xE2\x96\x88\xE2\x96\x88 100%");
}

TEST(Progress, ColoursFollowTheProfile) {
  Progress bar(6, "#00e8ca", "#004f8e");
  // Width 6 leaves one cell, so the colour turned into palette entry 31 is the middle of the
  // gradient, not its start.
  EXPECT_EQ(bar.ViewAs(1.0, term::ColorProfile::Ansi256), "\x1b[38;5;31m\xE2\x96\x88\x1b[0m 100%");
  EXPECT_EQ(bar.ViewAs(0.0, term::ColorProfile::Ansi16), "\x1b[90m\xE2\x96\x91\x1b[0m   0%");
}

TEST(Progress, NarrowerThanThePercentageShowsOnlyIt) {
  Progress bar(3, "#00e8ca", "#004f8e");
  // 3 - 5 is below zero and counts as no cells; the percentage is not cut, so the result is wider
  // than asked.
  EXPECT_EQ(bar.ViewAs(0.5, term::ColorProfile::TrueColor), "  50%");
  bar.SetWidth(7);
  EXPECT_EQ(bar.Width(), 7);
  // Two cells fit now, and the width is met again.
  EXPECT_EQ(term::StringWidth(bar.ViewAs(0.5, term::ColorProfile::TrueColor)), 7);
}

}  // namespace
}  // namespace widgets
