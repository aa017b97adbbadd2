#include "internal/term/printable.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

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
        // Invisible characters outside Cf: the Hangul fillers, wherever they stand,
        // and the ignorable code points that Unicode keeps unassigned.
        PrintableCase{"hangul_fillers", "a\xE3\x85\xA4" "b\xE1\x85\x9F\xE1\x85\xA0\xEF\xBE\xA0",
                      "a\\u{3164}b\\u{115F}\\u{1160}\\u{FFA0}", "ab"},
        PrintableCase{"hangul_filler_after_a_syllable", "\xEA\xB0\x80\xE1\x85\xA0", "\xEA\xB0\x80\\u{1160}",
                      "\xEA\xB0\x80"},
        PrintableCase{"unassigned_ignorables", "\xE2\x81\xA5\xEF\xBF\xB0\xF3\xA0\x82\x80\xF3\xA0\x87\xB0",
                      "\\u{2065}\\u{FFF0}\\u{E0080}\\u{E01F0}", ""},
        // Selectors and joiners where they are part of what is seen stay.
        PrintableCase{"zwj_family_emoji",
                      "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
                      "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
                      "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"},
        PrintableCase{"rainbow_flag", "\xF0\x9F\x8F\xB3\xEF\xB8\x8F\xE2\x80\x8D\xF0\x9F\x8C\x88",
                      "\xF0\x9F\x8F\xB3\xEF\xB8\x8F\xE2\x80\x8D\xF0\x9F\x8C\x88",
                      "\xF0\x9F\x8F\xB3\xEF\xB8\x8F\xE2\x80\x8D\xF0\x9F\x8C\x88"},
        PrintableCase{"keycap", "#\xEF\xB8\x8F\xE2\x83\xA3", "#\xEF\xB8\x8F\xE2\x83\xA3", "#\xEF\xB8\x8F\xE2\x83\xA3"},
        PrintableCase{"persian_zwnj", "\xD9\x85\xDB\x8C\xE2\x80\x8C\xD8\xAE\xD9\x88\xD8\xA7\xD9\x87\xD9\x85",
                      "\xD9\x85\xDB\x8C\xE2\x80\x8C\xD8\xAE\xD9\x88\xD8\xA7\xD9\x87\xD9\x85",
                      "\xD9\x85\xDB\x8C\xE2\x80\x8C\xD8\xAE\xD9\x88\xD8\xA7\xD9\x87\xD9\x85"},
        PrintableCase{"devanagari_half_form", "\xE0\xA4\x95\xE0\xA5\x8D\xE2\x80\x8D\xE0\xA4\xB7",
                      "\xE0\xA4\x95\xE0\xA5\x8D\xE2\x80\x8D\xE0\xA4\xB7",
                      "\xE0\xA4\x95\xE0\xA5\x8D\xE2\x80\x8D\xE0\xA4\xB7"},
        PrintableCase{"ideographic_variation", "\xE8\x91\x9B\xF3\xA0\x84\x80", "\xE8\x91\x9B\xF3\xA0\x84\x80",
                      "\xE8\x91\x9B\xF3\xA0\x84\x80"},
        PrintableCase{"mongolian_selector", "\xE1\xA0\xA0\xE1\xA0\x8B", "\xE1\xA0\xA0\xE1\xA0\x8B",
                      "\xE1\xA0\xA0\xE1\xA0\x8B"},
        PrintableCase{"grapheme_joiner_between_marks", "a\xCC\x81\xCD\x8F\xCC\x80", "a\xCC\x81\xCD\x8F\xCC\x80",
                      "a\xCC\x81\xCD\x8F\xCC\x80"},
        PrintableCase{"england_flag",
                      "\xF0\x9F\x8F\xB4\xF3\xA0\x81\xA7\xF3\xA0\x81\xA2\xF3\xA0\x81\xA5\xF3\xA0\x81\xAE"
                      "\xF3\xA0\x81\xA7\xF3\xA0\x81\xBF",
                      "\xF0\x9F\x8F\xB4\xF3\xA0\x81\xA7\xF3\xA0\x81\xA2\xF3\xA0\x81\xA5\xF3\xA0\x81\xAE"
                      "\xF3\xA0\x81\xA7\xF3\xA0\x81\xBF",
                      "\xF0\x9F\x8F\xB4\xF3\xA0\x81\xA7\xF3\xA0\x81\xA2\xF3\xA0\x81\xA5\xF3\xA0\x81\xAE"
                      "\xF3\xA0\x81\xA7\xF3\xA0\x81\xBF"},
        // The same code points with nothing visible to belong to, or hiding text.
        PrintableCase{"selector_alone_or_after_a_space", "\xEF\xB8\x8F \xEF\xB8\x8F", "\\u{FE0F} \\u{FE0F}", " "},
        PrintableCase{"selectors_after_the_first", "\xF0\x9F\x98\x80\xF3\xA0\x84\x80\xF3\xA0\x84\x81",
                      "\xF0\x9F\x98\x80\xF3\xA0\x84\x80\\u{E0101}", "\xF0\x9F\x98\x80\xF3\xA0\x84\x80"},
        PrintableCase{"joiner_before_punctuation", "fr\xE2\x80\x8C.json", "fr\\u{200C}.json", "fr.json"},
        PrintableCase{"joiner_at_the_end", "fr.json\xE2\x80\x8D", "fr.json\\u{200D}", "fr.json"},
        PrintableCase{"joiner_without_a_base", "\xE2\x80\x8D" "a \xE2\x80\x8C" "b", "\\u{200D}a \\u{200C}b", "a b"},
        PrintableCase{"joiner_after_a_filler", "\xE3\x85\xA4\xE2\x80\x8D" "a", "\\u{3164}\\u{200D}a", "a"},
        PrintableCase{"tags_after_a_letter", "a\xF3\xA0\x81\x81\xF3\xA0\x81\x82", "a\\u{E0041}\\u{E0042}", "a"},
        PrintableCase{"tags_without_cancel", "\xF0\x9F\x8F\xB4\xF3\xA0\x81\xA7\xF3\xA0\x81\xA2",
                      "\xF0\x9F\x8F\xB4\\u{E0067}\\u{E0062}", "\xF0\x9F\x8F\xB4"},
        // Neighbours of the escaped ranges that are visible text.
        PrintableCase{"near_misses_kept", "\xE2\x80\xA7\xE2\x80\xAF" "e\xCC\x81",
                      "\xE2\x80\xA7\xE2\x80\xAF" "e\xCC\x81", "\xE2\x80\xA7\xE2\x80\xAF" "e\xCC\x81"},
        PrintableCase{"already_escaped", "a\\u{202E}b\\x1b", "a\\u{202E}b\\x1b", "a\\u{202E}b\\x1b"},
        // What CI systems' log readers obey anywhere in a line: broken by
        // escaping every second "#" or ":" of a run (edited text keeps them).
        PrintableCase{"azure_pipelines", "##vso[task.setvariable variable=BASH_ENV]x.json",
                      "#\\x23vso[task.setvariable variable=BASH_ENV]x.json",
                      "##vso[task.setvariable variable=BASH_ENV]x.json"},
        PrintableCase{"teamcity", "a ##teamcity[setParameter]", "a #\\x23teamcity[setParameter]",
                      "a ##teamcity[setParameter]"},
        PrintableCase{"github_command", "  ::add-mask::x", "  :\\x3aadd-mask:\\x3ax", "  ::add-mask::x"},
        PrintableCase{"github_legacy", "##[group]x", "#\\x23[group]x", "##[group]x"},
        PrintableCase{"runs", "a###b::::c", "a#\\x23#b:\\x3a:\\x3ac", "a###b::::c"},
        PrintableCase{"after_an_escape", "#\x01#:\xE2\x80\x8B:", "#\\x01#:\\u{200B}:", "##::"},
        PrintableCase{"single_ones_kept", "C# a:b #1 https://x", "C# a:b #1 https://x", "C# a:b #1 https://x"}),
    vexlat::testsupport::CaseLabel{});

TEST(Printable, KeepsLineBreaksWhenAsked) {
  // A log reader starts a line at a bare "\r" too: it is a line end, so no
  // marker hides behind one.
  EXPECT_EQ(Printable("one\ntwo\r\n\x1b[2J\rthree\r\r##vso[x]", LineBreaks::Keep),
            "one\ntwo\n\\x1b[2J\nthree\n\n#\\x23vso[x]");
  EXPECT_EQ(Printable("one\ntwo\rthree", LineBreaks::Escape), "one\\x0atwo\\x0dthree");
  // Only "\n" is kept: the Unicode line breaks would start lines of their own.
  EXPECT_EQ(Printable("one\xE2\x80\xA8two", LineBreaks::Keep), "one\\u{2028}two");
}

std::vector<std::string> someSecrets() { return {"s3cret-key", "p#ss", "abc", "", "s3cret-key-longer"}; }

// Secrets are hidden wherever they stand, before anything else is escaped;
// values shorter than 4 bytes are left alone.
TEST(Printable, HidesTheSecretsOfItsSource) {
  SetSecretsSource(&someSecrets);
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"key s3cret-key refused", "key *** refused"},
      {"s3cret-keys3cret-key", "******"},
      {"s3cret-key-longer", "***"},  // the longest first
      {"Unsupported proxy syntax in 'http://u:p#ss@proxy'", "Unsupported proxy syntax in 'http://u:***@proxy'"},
      {"p#ss\x1b#", "***\\x1b#"},
      {"abc a", "abc a"},
      {"s3cret\nkey", "s3cret\nkey"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Printable(c.text, LineBreaks::Keep), c.shown) << c.text;
    EXPECT_EQ(Printable(c.shown, LineBreaks::Keep), c.shown) << c.text;
  }
  SetSecretsSource(nullptr);
  EXPECT_EQ(Printable("s3cret-key"), "s3cret-key");
}

}  // namespace
}  // namespace term
