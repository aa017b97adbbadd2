/*
 * Checks the exact bytes a Style writes, the colour parameters under each profile, blends and the
 * detection of a profile. The rendering tests pass the profile in, so their results do not hang on
 * the environment or on where output goes. Colors and Detect run once for each row of their
 * tables. Only Detect changes process state: it sets environment variables and opens descriptors
 * of its own.
 */
#include "internal/term/style.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include "internal/term/color.hpp"
#include "tests/support/print_case.hpp"

namespace term {
namespace {

using vexlat::testsupport::PrintTo;

// The fill to the widest line is layout, not an escape, so NoColor keeps it: "a" gets two spaces
// to match the three columns of "bcd".
TEST(Style, NoColorWritesNoEscapeAtAll) {
  Style s = Style().Bold().Faint().Italic().Blink().Reverse().Foreground("#ff0000");
  EXPECT_EQ(s.Render("hi", ColorProfile::NoColor), "hi");
  EXPECT_EQ(s.Render("a\nbcd", ColorProfile::NoColor), "a  \nbcd");
}

// Parameters come in Sequence's fixed order, the colour last. Palette index 12 is a bright colour,
// written as 90 + (12 - 8) = 94. A style that sets nothing must add no reset either.
TEST(Style, AttributesAndColourInOneSequence) {
  EXPECT_EQ(Style().Bold().Italic().Blink().Foreground("#f0f6fc").Render("x", ColorProfile::TrueColor),
            "\x1b[1;3;5;38;2;240;246;252mx\x1b[0m");
  EXPECT_EQ(Style().Faint().Foreground("12").Render("x", ColorProfile::Ansi16), "\x1b[2;94mx\x1b[0m");
  EXPECT_EQ(Style().Render("plain", ColorProfile::TrueColor), "plain");
}

// The final line break of "ab\n" starts a second line, which is filled to two spaces and then
// styled like the first.
TEST(Style, MultiLineIsStyledLineByLineAndFilled) {
  EXPECT_EQ(Style().Bold().Render("a\nbcd", ColorProfile::Ansi16), "\x1b[1ma  \x1b[0m\n\x1b[1mbcd\x1b[0m");
  // An empty line carries no sequence; no sequence spans a line break.
  EXPECT_EQ(Style().Bold().Render("ab\n", ColorProfile::Ansi16), "\x1b[1mab\x1b[0m\n\x1b[1m  \x1b[0m");
}

// In the second case the space on the right comes after the reset, so the attribute does not reach
// it.
TEST(Style, PaddingFramesTheBlock) {
  EXPECT_EQ(Style().Padding(1, 2, 1, 2).Render("ab", ColorProfile::TrueColor), "      \n  ab  \n      ");
  EXPECT_EQ(Style().Padding(0, 1, 0, 0).Bold().Render("a", ColorProfile::Ansi16), "\x1b[1ma\x1b[0m ");
}

// Under each profile a style writes what the output shows: Monochrome (NO_COLOR)
// drops the colour and keeps every attribute, so reverse video still marks a cursor.
TEST(Style, MonochromeKeepsEveryAttributeAndDropsTheColour) {
  struct Case {
    const char* label;
    Style style;
    ColorProfile profile;
    std::string rendered;
  };
  const Style everything = Style().Bold().Faint().Italic().Blink().Reverse().Foreground("#d4082a");
  const Case cases[] = {
      {"reverse_mono", Style().Reverse(), ColorProfile::Monochrome, "\x1b[7mx\x1b[0m"},
      {"every_attribute_mono", everything, ColorProfile::Monochrome, "\x1b[1;2;3;5;7mx\x1b[0m"},
      {"every_attribute_true", everything, ColorProfile::TrueColor, "\x1b[1;2;3;5;7;38;2;212;8;42mx\x1b[0m"},
      {"palette_colour_mono", Style().Bold().Foreground("12"), ColorProfile::Monochrome, "\x1b[1mx\x1b[0m"},
      {"colour_only_mono", Style().Foreground("#6B7280"), ColorProfile::Monochrome, "x"},
      {"reverse_no_escapes", Style().Reverse(), ColorProfile::NoColor, "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.style.Render("x", c.profile), c.rendered) << c.label;
  // Line by line, as under the colour profiles.
  EXPECT_EQ(Style().Reverse().Render("a\nbc", ColorProfile::Monochrome), "\x1b[7ma \x1b[0m\n\x1b[7mbc\x1b[0m");
}

// A style keeps its colour in a short form of its own: whatever text it was
// given, it must draw what that text's colour draws, and nothing for a text
// that names none.
TEST(Style, KeptColourDrawsAsTheGivenText) {
  // Foreground stores an index by its value: "007" becomes "7", and the long row of zeros ends as
  // "9". "99999999999" goes 9, 99, 999 and is dropped at the third digit, before an int could
  // overflow. "#zzzzzz" has the length and leading # of a hex colour, so it is stored as given;
  // "#12345" and "#1234567" do not have that length, are tried as an index and fail at the #.
  const std::string texts[] = {"12",  "007", "0",      "000",    "-0",      "-00",      "-12",     "255",
                               "256", "",    "-",      "12x",    "+12",     " 12",      "99999999999",
                               "0000000000000000000009", "#d4082a", "#D4082A", "#zzzzzz", "#12345", "#1234567"};
  for (const auto& text : texts) {
    for (auto profile : {ColorProfile::Ansi16, ColorProfile::Ansi256, ColorProfile::TrueColor}) {
      // The given text goes straight to ForegroundParams here, so the stored form is held to the
      // same reading.
      const std::string params = ForegroundParams(text, profile);
      const std::string expected = params.empty() ? "" : "\x1b[" + params + "m";
      EXPECT_EQ(Style().Foreground(text).Sequence(profile), expected) << '"' << text << '"';
    }
  }
  // A later colour replaces an earlier one, a text naming none included.
  EXPECT_EQ(Style().Foreground("#d4082a").Foreground("12").Sequence(ColorProfile::TrueColor), "\x1b[94m");
  // Foreground clears the stored size before it reads the text, so "blue" leaves no colour behind,
  // while the bold bit is untouched.
  EXPECT_EQ(Style().Bold().Foreground("12").Foreground("blue").Sequence(ColorProfile::TrueColor), "\x1b[1m");
}

// The tab is not aligned to a tab stop: it gives four spaces though "a" already took a column.
TEST(Style, TabsBecomeSpaces) { EXPECT_EQ(Style().Render("a\tb", ColorProfile::NoColor), "a    b"); }

struct ColorCase {
  const char* label;
  std::string color;
  ColorProfile profile;
  std::string params;
};

class Colors : public ::testing::TestWithParam<ColorCase> {};

TEST_P(Colors, ForegroundParams) { EXPECT_EQ(ForegroundParams(GetParam().color, GetParam().profile), GetParam().params); }

// Cube colours can be checked as 16 + 36r + 6g + b over the levels 0, 95, 135, 175, 215, 255:
// "#5f87af" has levels 1, 2, 3, so 16 + 36 + 12 + 3 = 67. The grey ramp starts at 232 with 8 and
// rises by 10, so "#6B7280" gets 243, grey 118, which is nearer than the cube's (95, 95, 135).
INSTANTIATE_TEST_SUITE_P(
    Profiles, Colors,
    ::testing::Values(
        ColorCase{"index12_16", "12", ColorProfile::Ansi16, "94"},
        ColorCase{"index12_256", "12", ColorProfile::Ansi256, "94"},
        ColorCase{"index12_true", "12", ColorProfile::TrueColor, "94"},
        ColorCase{"index10_16", "10", ColorProfile::Ansi16, "92"},
        ColorCase{"index1_16", "1", ColorProfile::Ansi16, "31"},
        ColorCase{"index200_true", "200", ColorProfile::TrueColor, "38;5;200"},
        ColorCase{"index200_256", "200", ColorProfile::Ansi256, "38;5;200"},
        ColorCase{"index200_16", "200", ColorProfile::Ansi16, "95"},   // (255,0,215) → bright magenta
        ColorCase{"index244_16", "244", ColorProfile::Ansi16, "90"},   // mid grey → bright black
        ColorCase{"index255_16", "255", ColorProfile::Ansi16, "37"},
        ColorCase{"index_out_of_range", "256", ColorProfile::TrueColor, ""},
        ColorCase{"not_a_colour", "blue", ColorProfile::TrueColor, ""},
        ColorCase{"short_hex", "#12345", ColorProfile::TrueColor, ""},
        ColorCase{"no_color", "#d4082a", ColorProfile::NoColor, ""},
        ColorCase{"monochrome_hex", "#d4082a", ColorProfile::Monochrome, ""},
        ColorCase{"monochrome_index", "12", ColorProfile::Monochrome, ""},
        ColorCase{"red_true", "#d4082a", ColorProfile::TrueColor, "38;2;212;8;42"},
        ColorCase{"red_256", "#d4082a", ColorProfile::Ansi256, "38;5;160"},
        ColorCase{"red_16", "#d4082a", ColorProfile::Ansi16, "31"},
        ColorCase{"grey_256", "#606060", ColorProfile::Ansi256, "38;5;59"},
        ColorCase{"grey_16", "#606060", ColorProfile::Ansi16, "90"},
        ColorCase{"slate_256", "#6B7280", ColorProfile::Ansi256, "38;5;243"},
        ColorCase{"white_16", "#f0f6fc", ColorProfile::Ansi16, "97"},
        ColorCase{"white_256", "#f0f6fc", ColorProfile::Ansi256, "38;5;255"},
        ColorCase{"teal_256", "#00e8ca", ColorProfile::Ansi256, "38;5;44"},
        ColorCase{"teal_16", "#00e8ca", ColorProfile::Ansi16, "36"},
        ColorCase{"navy_256", "#004f8e", ColorProfile::Ansi256, "38;5;24"},
        ColorCase{"navy_16", "#004f8e", ColorProfile::Ansi16, "34"},
        ColorCase{"cube_exact", "#5f87af", ColorProfile::Ansi256, "38;5;67"},
        ColorCase{"grey_ramp_exact", "#080808", ColorProfile::Ansi256, "38;5;232"}),
    vexlat::testsupport::CaseLabel{});

// Halfway from black to white is half the lightness, not half the byte: ((0.5 + 0.16) / 1.16)
// cubed is about 0.184 of linear light, which companding turns into 119, or 0x77.
TEST(Color, BlendLuvEndsAtItsColours) {
  Rgb a{0x00, 0xe8, 0xca}, b{0x00, 0x4f, 0x8e};
  EXPECT_EQ(BlendLuv(a, b, 0.0), a);
  EXPECT_EQ(BlendLuv(a, b, 1.0), b);
  EXPECT_EQ(HexColor(BlendLuv(Rgb{0, 0, 0}, Rgb{255, 255, 255}, 0.5)), "#777777");
}

// The profile of a real terminal under the environment rows.
struct EnvCase {
  const char* label;
  const char* term;
  const char* colorTerm;
  const char* noColor;
  ColorProfile profile;
};

class Detect : public ::testing::TestWithParam<EnvCase> {};

TEST_P(Detect, FromEnvironment) {
  // The slave side of a pseudo-terminal counts as a terminal, so the test needs no real one to run
  // under.
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  // Null removes the variable, while "" sets it to an empty value; the empty NO_COLOR row rests on
  // that difference. The environment belongs to the whole process, so each case sets or removes
  // all three, or an earlier row's value would carry over.
  auto set = [](const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  };
  set("TERM", GetParam().term);
  set("COLORTERM", GetParam().colorTerm);
  set("NO_COLOR", GetParam().noColor);
  EXPECT_EQ(DetectColorProfile(slave), GetParam().profile);
  int fds[2];
  // A pipe under the same environment must give NoColor, even in the rows that ask for truecolor.
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_EQ(DetectColorProfile(fds[1]), ColorProfile::NoColor);  // not a terminal
  for (int fd : {master, slave, fds[0], fds[1]}) close(fd);
}

// The rows fix which variable wins: "dumb" beats both others, then a NO_COLOR that is not empty
// beats COLORTERM, and COLORTERM beats TERM, so "24bit" lifts a plain xterm to TrueColor.
INSTANTIATE_TEST_SUITE_P(
    Environment, Detect,
    ::testing::Values(EnvCase{"plain_xterm", "xterm", nullptr, nullptr, ColorProfile::Ansi16},
                      EnvCase{"xterm_256", "xterm-256color", nullptr, nullptr, ColorProfile::Ansi256},
                      EnvCase{"screen_256", "screen-256color", "", nullptr, ColorProfile::Ansi256},
                      EnvCase{"truecolor", "xterm-256color", "truecolor", nullptr, ColorProfile::TrueColor},
                      EnvCase{"24bit", "xterm", "24bit", nullptr, ColorProfile::TrueColor},
                      EnvCase{"no_color", "xterm-256color", "truecolor", "1", ColorProfile::Monochrome},
                      EnvCase{"no_color_plain_xterm", "xterm", nullptr, "1", ColorProfile::Monochrome},
                      EnvCase{"no_color_dumb", "dumb", nullptr, "1", ColorProfile::NoColor},
                      EnvCase{"empty_no_color_ignored", "xterm-256color", nullptr, "", ColorProfile::Ansi256},
                      EnvCase{"dumb", "dumb", "truecolor", nullptr, ColorProfile::NoColor},
                      EnvCase{"no_term", nullptr, nullptr, nullptr, ColorProfile::Ansi16}),
    vexlat::testsupport::CaseLabel{});

}  // namespace
}  // namespace term
