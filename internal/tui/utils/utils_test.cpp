/*
 * Compares Pad's output with whole expected frames, blanks included.
 */
#include "internal/tui/utils/utils.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include "internal/term/style.hpp"
#include "tests/support/print_case.hpp"

namespace vexlat::tui::utils {
namespace {

using vexlat::testsupport::PrintTo;

struct PadCase {
  const char* label;
  std::string text;
  std::string framed;
};

class Padding : public ::testing::TestWithParam<PadCase> {};

TEST_P(Padding, Frames) { EXPECT_EQ(Pad(GetParam().text), GetParam().framed); }

// The profile is given so that the escapes are there whatever the test's output supports.
const std::string kBold = term::Style().Bold().Render("ab", term::ColorProfile::TrueColor);

// In the emoji case the widest line is two letters plus a two-column emoji, so rows are 4 + 4 = 8
// wide and the lone emoji gets two blanks of fill before its two of padding. A trailing line break
// adds one more, empty line.
INSTANTIATE_TEST_SUITE_P(
    Texts, Padding,
    ::testing::Values(
        PadCase{"empty", "", "    \n    \n    "},
        PadCase{"one_line", "ab", "      \n  ab  \n      "},
        PadCase{"filled_to_widest", "a\nabc", "       \n  a    \n  abc  \n       "},
        PadCase{"trailing_newline", "ab\n", "      \n  ab  \n      \n      "},
        PadCase{"escapes_do_not_widen", kBold + "\nabc", "       \n  " + kBold + "   \n  abc  \n       "},
        PadCase{"emoji_two_columns", "\xE2\x9C\x85\nab\xE2\x9B\x94",
                "        \n  \xE2\x9C\x85    \n  ab\xE2\x9B\x94  \n        "}),
    vexlat::testsupport::CaseLabel{});

}  // namespace
}  // namespace vexlat::tui::utils
