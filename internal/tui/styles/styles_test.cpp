/*
 * Pins the exact bytes each theme style writes around a single letter in three colour profiles, so
 * a change of the theme shows up here as a failed case.
 */
#include "internal/tui/styles/styles.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/print_case.hpp"

namespace vexlat::tui::styles {
namespace {

using vexlat::testsupport::PrintTo;

// Expected output for the letter x; style points at the theme's own constant, so the case tests
// that very object.
struct StyleCase {
  const char* label;
  const term::Style* style;
  std::string trueColor;
  std::string ansi16;
};

class Theme : public ::testing::TestWithParam<StyleCase> {};

TEST_P(Theme, Renders) {
  const auto& c = GetParam();
  EXPECT_EQ(c.style->Render("x", term::ColorProfile::TrueColor), c.trueColor);
  EXPECT_EQ(c.style->Render("x", term::ColorProfile::Ansi16), c.ansi16);
  // No padding, no width: the plain text stays as it is.
  EXPECT_EQ(c.style->Render("x", term::ColorProfile::NoColor), "x");
}

// Numbered colours come out the same in both profiles: "12" gives 94 and "10" gives 92. Hex
// colours keep their three channels in true colour and shrink to one code in 16 colours: #6B7280
// is 38;2;107;114;128, then 90.
INSTANTIATE_TEST_SUITE_P(
    Styles, Theme,
    ::testing::Values(
        StyleCase{"title", &TitleStyle, "\x1b[1mx\x1b[0m", "\x1b[1mx\x1b[0m"},
        StyleCase{"pointer", &PointerStyle, "\x1b[94mx\x1b[0m", "\x1b[94mx\x1b[0m"},
        StyleCase{"cursor", &CursorStyle, "x", "x"},
        StyleCase{"placeholder", &InputPlaceholderStyle, "\x1b[2;38;2;107;114;128mx\x1b[0m", "\x1b[2;90mx\x1b[0m"},
        StyleCase{"hint", &HintStyle, "\x1b[2mx\x1b[0m", "\x1b[2mx\x1b[0m"},
        StyleCase{"success", &SuccessStyle, "\x1b[1;92mx\x1b[0m", "\x1b[1;92mx\x1b[0m"},
        StyleCase{"error", &ErrorStyle, "\x1b[1;38;2;212;8;42mx\x1b[0m", "\x1b[1;31mx\x1b[0m"},
        StyleCase{"disabled", &DisabledStyle, "\x1b[2;38;2;107;114;128mx\x1b[0m", "\x1b[2;90mx\x1b[0m"},
        StyleCase{"command", &CommandStyle, "\x1b[1;3;5;38;2;240;246;252mx\x1b[0m", "\x1b[1;3;5;97mx\x1b[0m"}),
    vexlat::testsupport::CaseLabel{});

}  // namespace
}  // namespace vexlat::tui::styles
