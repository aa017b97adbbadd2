#include "internal/term/printable.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/print_case.hpp"

namespace term {
namespace {

using vexlat::testsupport::PrintTo;

using namespace std::string_literals;

struct PrintableCase {
  const char* label;
  std::string text;
  std::string shown;     // Printable, line breaks escaped
  std::string stripped;  // WithoutControls
};

class Printables : public ::testing::TestWithParam<PrintableCase> {};

TEST_P(Printables, EscapesOrDropsWhatATerminalActsOn) {
  const auto& c = GetParam();
  EXPECT_EQ(Printable(c.text), c.shown);
  EXPECT_EQ(WithoutControls(c.text), c.stripped);
  // Shown text is plain: showing it again changes nothing.
  EXPECT_EQ(Printable(c.shown), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Printables,
    ::testing::Values(
        PrintableCase{"plain", "Shop app", "Shop app", "Shop app"},
        PrintableCase{"utf8_kept", "Caf\xC3\xA9 \xE2\x9C\x85 \xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",
                      "Caf\xC3\xA9 \xE2\x9C\x85 \xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",
                      "Caf\xC3\xA9 \xE2\x9C\x85 \xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"},
        PrintableCase{"backslash_kept", "a\\x1b", "a\\x1b", "a\\x1b"},
        PrintableCase{"osc52_clipboard", "Shop\x1b]52;c;aGk=\x07", "Shop\\x1b]52;c;aGk=\\x07", "Shop]52;c;aGk="},
        PrintableCase{"window_title", "\x1b]0;owned\x1b\\", "\\x1b]0;owned\\x1b\\", "]0;owned\\"},
        PrintableCase{"line_drawing_charset", "\x1b(0x", "\\x1b(0x", "(0x"},
        PrintableCase{"unterminated_osc", "x\x1b]", "x\\x1b]", "x]"},
        PrintableCase{"c0_and_del", "\t\r\n\x7f", "\\x09\\x0d\\x0a\\x7f", ""},
        PrintableCase{"nul", "a\0b"s, "a\\x00b", "ab"},
        PrintableCase{"c1_csi_two_bytes", "\xC2\x9B" "31m", "\\xc2\\x9b31m", "31m"},
        PrintableCase{"c1_range_ends", "\xC2\x80\xC2\x9F\xC2\xA0", "\\xc2\\x80\\xc2\\x9f\xC2\xA0", "\xC2\xA0"},
        PrintableCase{"lone_8bit_csi", "\x9B" "2J", "\\x9b2J", "2J"},
        PrintableCase{"overlong_esc", "\xC0\x9B", "\\xc0\\x9b", ""},
        PrintableCase{"surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80", ""},
        PrintableCase{"truncated_at_end", "a\xE2\x82", "a\\xe2\\x82", "a"},
        PrintableCase{"lead_before_escape", "\xE2\x1b[2J", "\\xe2\\x1b[2J", "[2J"},
        // Format characters and the Unicode line breaks: shown by code point.
        PrintableCase{"bidi_override", "invoice\xE2\x80\xAE" "fdp.exe", "invoice\\u{202E}fdp.exe", "invoicefdp.exe"},
        PrintableCase{"bidi_isolate_and_marks", "\xE2\x81\xA6" "a\xE2\x81\xA9\xE2\x80\x8E",
                      "\\u{2066}a\\u{2069}\\u{200E}", "a"},
        PrintableCase{"zero_width", "fr\xE2\x80\x8B.json\xE2\x80\x8D\xE2\x81\xA0",
                      "fr\\u{200B}.json\\u{200D}\\u{2060}", "fr.json"},
        PrintableCase{"bom", "\xEF\xBB\xBFstrings.xml", "\\u{FEFF}strings.xml", "strings.xml"},
        PrintableCase{"line_and_paragraph_separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9", "a\\u{2028}b\\u{2029}", "ab"},
        PrintableCase{"soft_hyphen_next_to_c1", "\xC2\xAD", "\\u{00AD}", ""},
        PrintableCase{"tag_beyond_four_digits", "x\xF3\xA0\x80\x81", "x\\u{E0001}", "x"},
        // Neighbours of the escaped ranges that are visible text.
        PrintableCase{"near_misses_kept", "\xE2\x80\xA7\xE2\x80\xAF" "e\xCC\x81",
                      "\xE2\x80\xA7\xE2\x80\xAF" "e\xCC\x81", "\xE2\x80\xA7\xE2\x80\xAF" "e\xCC\x81"},
        PrintableCase{"already_escaped", "a\\u{202E}b\\x1b", "a\\u{202E}b\\x1b", "a\\u{202E}b\\x1b"}),
    vexlat::testsupport::CaseLabel{});

TEST(Printable, KeepsLineBreaksWhenAsked) {
  EXPECT_EQ(Printable("one\ntwo\r\n\x1b[2J", LineBreaks::Keep), "one\ntwo\\x0d\n\\x1b[2J");
  EXPECT_EQ(Printable("one\ntwo", LineBreaks::Escape), "one\\x0atwo");
  // Only "\n" is kept: the Unicode line breaks would start lines of their own.
  EXPECT_EQ(Printable("one\xE2\x80\xA8two", LineBreaks::Keep), "one\\u{2028}two");
}

}  // namespace
}  // namespace term
