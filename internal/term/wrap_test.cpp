/*
 * Runs line wrapping and line splitting through two tables of labelled cases, each with its own
 * parameterized test. A wrapping case is first compared with its exact lines, then checked for two
 * general properties: no line is too wide, and no character other than spaces and line breaks is
 * lost, doubled or moved. Splitting involves no width, so there the exact comparison is enough.
 */
#include "internal/term/wrap.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "internal/term/width.hpp"
#include "tests/support/print_case.hpp"

namespace term {
namespace {

using vexlat::testsupport::PrintTo;

struct WrapCase {
  const char* label;
  std::string text;
  int width;
  std::vector<std::string> lines;
};

class Wrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(Wrap, Lines) {
  const auto& c = GetParam();
  const auto lines = WrapToWidth(c.text, c.width);
  EXPECT_EQ(lines, c.lines);
  // Unwrapped lines keep their full length: "a b c" measures five columns and would fail the check
  // below against a width of 0.
  if (c.width <= 0) return;
  // Nothing is lost: every character is on some line, and no line is too wide
  // unless it holds a single character wider than the width.
  std::string rest;
  for (const auto& line : lines) {
    // The limit counts columns, the exception counts clusters: at width 1 the two-column CJK
    // character passes because it is a single cluster.
    EXPECT_TRUE(StringWidth(line) <= c.width || SplitClusters(line).size() == 1) << line;
    // Spaces are skipped here and in the source text alike, since those at a break vanish; the
    // bytes left over must then match in order.
    for (char ch : line)
      if (ch != ' ' && ch != '\n') rest += ch;
  }
  std::string expected;
  for (char ch : c.text)
    if (ch != ' ' && ch != '\n') expected += ch;
  EXPECT_EQ(rest, expected);
}

// In the path case at width 8, "open" leaves no room for the 13-column path, so the path starts a
// line and is cut after 8 columns; its last 5 leave no room for a space and "denied". Literals
// such as "\xA2" "a" come in two pieces because a hex escape swallows the hex digits after it, and
// both a and e are hex digits.
INSTANTIATE_TEST_SUITE_P(
    Text, Wrap,
    ::testing::Values(
        WrapCase{"fits", "abc def", 10, {"abc def"}},
        WrapCase{"exactly_the_width", "abc def", 7, {"abc def"}},
        WrapCase{"breaks_at_the_space", "abc def", 6, {"abc", "def"}},
        WrapCase{"several_breaks", "Unauthorized status code: 401", 13, {"Unauthorized", "status code:", "401"}},
        WrapCase{"space_runs_kept_inside_dropped_at_a_break", "a   b  cdef", 6, {"a   b", "cdef"}},
        WrapCase{"leading_spaces_kept", "  ab", 10, {"  ab"}},
        WrapCase{"leading_spaces_without_room", "     ab", 4, {"ab"}},
        WrapCase{"trailing_spaces_that_fit", "ab ", 5, {"ab "}},
        WrapCase{"trailing_spaces_that_do_not_fit", "ab  ", 3, {"ab"}},
        WrapCase{"long_word_cut_inside", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
        WrapCase{"long_word_starts_a_line", "ab cdefghij", 4, {"ab", "cdef", "ghij"}},
        WrapCase{"long_path_after_words", "open /a/b/c/d/e/f: denied", 8, {"open", "/a/b/c/d", "/e/f:", "denied"}},
        WrapCase{"cjk_never_split", "\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2", 5,
                 {"\xE6\xBC\xA2\xE5\xAD\x97", "\xE6\xBC\xA2\xE5\xAD\x97", "\xE6\xBC\xA2"}},
        WrapCase{"emoji_two_columns", "ok \xE2\x9C\x85\xE2\x9C\x85", 4, {"ok", "\xE2\x9C\x85\xE2\x9C\x85"}},
        WrapCase{"sign_moves_with_the_last_word", "code: 401\xE2\x9B\x94", 6, {"code:", "401\xE2\x9B\x94"}},
        WrapCase{"sign_alone_when_the_word_is_cut", "abcdef\xE2\x9B\x94", 6, {"abcdef", "\xE2\x9B\x94"}},
        WrapCase{"wide_character_wider_than_the_width", "\xE6\xBC\xA2" "a", 1, {"\xE6\xBC\xA2", "a"}},
        WrapCase{"combining_marks_stay_with_their_letter", "e\xCC\x81" "e\xCC\x81" "e\xCC\x81", 2,
                 {"e\xCC\x81" "e\xCC\x81", "e\xCC\x81"}},
        WrapCase{"zwj_sequence_is_one_character", "ab\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9", 3,
                 {"ab", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9"}},
        WrapCase{"line_breaks_kept", "ab\n\ncd ef", 3, {"ab", "", "cd", "ef"}},
        WrapCase{"empty", "", 5, {""}},
        WrapCase{"unknown_width_unwrapped", "a b c\nd", 0, {"a b c", "d"}}),
    vexlat::testsupport::CaseLabel{});

struct SplitCase {
  const char* label;
  std::string text;
  std::vector<std::string> lines;
};

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, Lines) { EXPECT_EQ(SplitLines(GetParam().text), GetParam().lines); }

// A '\r' is also dropped where the text ends without '\n': "a\rb\r" gives the one line "a\rb", its
// inner '\r' kept.
INSTANTIATE_TEST_SUITE_P(
    SplitLines, Split,
    ::testing::Values(
        SplitCase{"empty_is_one_empty_line", "", {""}},
        SplitCase{"no_break", "abc", {"abc"}},
        SplitCase{"trailing_break_ends_with_an_empty_line", "a\n", {"a", ""}},
        SplitCase{"blank_lines_kept", "a\n\nb", {"a", "", "b"}},
        SplitCase{"crlf_drops_the_cr", "a\r\nb\r\n", {"a", "b", ""}},
        SplitCase{"cr_dropped_only_at_a_line_end", "a\rb\r", {"a\rb"}},
        SplitCase{"tabs_and_spaces_untouched", "\ta  b", {"\ta  b"}}),
    vexlat::testsupport::CaseLabel{});

}  // namespace
}  // namespace term
