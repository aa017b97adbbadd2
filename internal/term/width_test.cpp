/*
 * Pins down how text is measured, cut and split, with non-ASCII input spelled out as UTF-8 bytes.
 * Two parameterized tables feed StringWidth and TruncateToWidth one row at a time, while
 * SplitClusters is checked by plain tests on the lists it returns. Several rows put a combining
 * mark, a wide character or an escape right after plain ASCII, where the code changes from
 * counting bytes to walking clusters.
 */
#include "internal/term/width.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/print_case.hpp"

namespace term {
namespace {

using vexlat::testsupport::PrintTo;

struct WidthCase {
  const char* label;
  std::string text;
  int width;
};

class Widths : public ::testing::TestWithParam<WidthCase> {};

TEST_P(Widths, Columns) { EXPECT_EQ(StringWidth(GetParam().text), GetParam().width); }

// In run_then_combining the run stops short of the e that the accent joins: 3 for abc, 1 for the
// accented e and 1 for d make 5. zwj_family is a single cluster with the width of its first
// member, 2 and not 6. Some literals are split before a letter that is also a hex digit, since the
// \x escape would otherwise take it in.
INSTANTIATE_TEST_SUITE_P(
    Text, Widths,
    ::testing::Values(WidthCase{"empty", "", 0}, WidthCase{"ascii", "abc", 3},
                      WidthCase{"sgr_counts_nothing", "\x1b[1;38;2;1;2;3mab\x1b[0m", 2},
                      WidthCase{"osc_link_counts_nothing", "\x1b]8;;http://x\x1b\\link\x1b]8;;\x1b\\", 4},
                      WidthCase{"cjk", "\xE6\x97\xA5\xE6\x9C\xAC", 4},
                      WidthCase{"check_mark_emoji", "\xE2\x9C\x85", 2},    // ✅
                      WidthCase{"no_entry_emoji", "\xE2\x9B\x94", 2},      // ⛔
                      WidthCase{"heart_text", "\xE2\x9D\xA4", 1},          // ❤
                      WidthCase{"heart_fe0f", "\xE2\x9D\xA4\xEF\xB8\x8F", 2},  // ❤️
                      WidthCase{"combining_accent", "e\xCC\x81", 1},
                      WidthCase{"skin_tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 2},
                      WidthCase{"zwj_family", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 2},
                      WidthCase{"flag", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", 2},
                      WidthCase{"control", "\t\x07", 0}, WidthCase{"block_chars", "\xE2\x96\x88\xE2\x96\x91", 2},
                      WidthCase{"invalid_bytes", "a\xFF" "b", 3},
                      // ASCII runs are counted by length, but for a last character
                      // that a combining mark or a joiner joins.
                      WidthCase{"run_then_combining", "abce\xCC\x81" "d", 5},
                      WidthCase{"run_then_zwj_emoji", "ab\xE2\x80\x8D\xF0\x9F\x91\xA8", 4},
                      WidthCase{"run_then_wide", "ab\xE6\x97\xA5" "cd", 6},
                      WidthCase{"runs_between_escapes", "\x1b[1mab\x1b[0m \x1b[7mc\x1b[0m", 4},
                      WidthCase{"control_ends_run", "ab\tcd", 4}),
    vexlat::testsupport::CaseLabel{});

struct CutCase {
  const char* label;
  std::string line;
  int width;
  std::string cut;
};

class Cuts : public ::testing::TestWithParam<CutCase> {};

TEST_P(Cuts, TruncateToWidth) {
  std::string cut = TruncateToWidth(GetParam().line, GetParam().width);
  EXPECT_EQ(cut, GetParam().cut);
  // At most, not equal: a wide character dropped at the edge leaves a column unused, so
  // wide_not_split asks for 5 and gets 4.
  EXPECT_LE(StringWidth(cut), GetParam().width);
}

// Once a piece has been cut, no later text is kept, even if it would fit: in emoji_fe0f_whole the
// heart needs 2 columns where 1 is left, and the b after it goes too. Escapes still pass, so
// run_cut_inside keeps its reset but loses gh.
INSTANTIATE_TEST_SUITE_P(
    Lines, Cuts,
    ::testing::Values(CutCase{"fits", "ab", 5, "ab"}, CutCase{"exact", "abcde", 5, "abcde"},
                      CutCase{"ascii", "abcdef", 3, "abc"}, CutCase{"zero", "ab", 0, ""},
                      CutCase{"wide_not_split", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 5, "\xE6\x97\xA5\xE6\x9C\xAC"},
                      CutCase{"escapes_after_cut_kept", "\x1b[1mabcdef\x1b[0m", 2, "\x1b[1mab\x1b[0m"},
                      CutCase{"emoji_fe0f_whole", "a\xE2\x9D\xA4\xEF\xB8\x8F" "b", 2, "a"},
                      CutCase{"cluster_kept_whole", "e\xCC\x81" "x", 1, "e\xCC\x81"},
                      CutCase{"run_cut_inside", "\x1b[1mabcdef\x1b[0mgh", 4, "\x1b[1mabcd\x1b[0m"},
                      CutCase{"run_cut_before_its_combined_last", "abe\xCC\x81" "x", 3, "abe\xCC\x81"},
                      CutCase{"run_then_wide_at_edge", "ab\xE6\x97\xA5", 3, "ab"}),
    vexlat::testsupport::CaseLabel{});

TEST(SplitClusters, KeepsClustersAndReplacesInvalidBytes) {
  EXPECT_EQ(SplitClusters("ae\xCC\x81\xFF"), (std::vector<std::string>{"a", "e\xCC\x81", "\xEF\xBF\xBD"}));
  EXPECT_EQ(SplitClusters("\x1b[1mab"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(SplitClusters("abe\xCC\x81"), (std::vector<std::string>{"a", "b", "e\xCC\x81"}));
}

// The limit counts clusters, not code points, and is checked after a cluster is complete, so the e
// keeps both accents. The last case stops inside a single ASCII run.
TEST(SplitClusters, StopsAtTheLimitWithTheLastClusterWhole) {
  EXPECT_EQ(SplitClusters("ae\xCC\x81\xCC\x81xyz", 2), (std::vector<std::string>{"a", "e\xCC\x81\xCC\x81"}));
  EXPECT_EQ(SplitClusters("\x1b[1mab", 1), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(SplitClusters("abc", 0).empty());
  EXPECT_EQ(SplitClusters("ab", 5).size(), 2u);
  EXPECT_EQ(SplitClusters("abcdef", 3), (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
}  // namespace term
