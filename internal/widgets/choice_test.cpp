/*
 * Checks the window arithmetic case by case, then the Choice that keeps a pointer and a remembered
 * window start between calls. The order of calls matters in the Choice tests, because a window
 * depends on where the one before it began.
 */
#include "internal/widgets/choice.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/print_case.hpp"

namespace widgets {
namespace {

using vexlat::testsupport::PrintTo;

struct WindowCase {
  const char* label;
  std::size_t rows, pointer, previousFirst, height;
  RowWindow window;
};

class Windows : public ::testing::TestWithParam<WindowCase> {};

TEST_P(Windows, FollowThePointer) {
  const auto& c = GetParam();
  EXPECT_EQ(WindowOfRows(c.rows, c.pointer, c.previousFirst, c.height), c.window);
}

// Pointer 8 with 8 rows shown from 0 lies just past the end, so the window starts at 8 + 1 - 8 =
// 1. The last case first brings pointer 50 down to row 9, then starts at 9 + 1 - 4 = 6.
INSTANTIATE_TEST_SUITE_P(
    Rows, Windows,
    ::testing::Values(WindowCase{"no_height_shows_every_row", 300000, 5, 0, 0, {0, 300000}},
                      WindowCase{"fewer_rows_than_the_height", 3, 2, 0, 8, {0, 3}},
                      WindowCase{"as_many_rows_as_the_height", 8, 7, 0, 8, {0, 8}},
                      WindowCase{"pointer_inside_stays_put", 40, 5, 2, 8, {2, 10}},
                      WindowCase{"pointer_below_the_bottom", 40, 8, 0, 8, {1, 9}},
                      WindowCase{"pointer_above_the_top", 40, 3, 10, 8, {3, 11}},
                      WindowCase{"wrapped_to_the_first_row", 40, 0, 32, 8, {0, 8}},
                      WindowCase{"wrapped_to_the_last_row", 40, 39, 0, 8, {32, 40}},
                      WindowCase{"one_row_high", 5, 3, 0, 1, {3, 4}},
                      WindowCase{"rows_shrank_under_the_window", 10, 9, 30, 4, {6, 10}},
                      WindowCase{"pointer_past_the_end_is_clamped", 10, 50, 0, 4, {6, 10}}),
    vexlat::testsupport::CaseLabel{});

std::vector<int> numbers(int n) {
  std::vector<int> rows;
  for (int i = 0; i < n; ++i) rows.push_back(i);
  return rows;
}

TEST(Choice, KeysMoveThePointerAroundBothEndsAndTheWindowFollows) {
  Choice<int> choice(numbers(40));
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(choice.Update("j"));
  EXPECT_EQ(choice.Pointer(), 20u);
  // The start was 0, so pointer 20 becomes the last row shown: 20 + 1 - 8 = 13.
  EXPECT_EQ(choice.Window(8), (RowWindow{13, 21}));
  for (int i = 0; i < 21; ++i) choice.Update("up");
  EXPECT_EQ(choice.Pointer(), 39u);  // past the first row to the last
  EXPECT_EQ(choice.Window(8), (RowWindow{32, 40}));
  choice.Update("down");
  EXPECT_EQ(choice.Pointer(), 0u);
  EXPECT_EQ(choice.Window(8), (RowWindow{0, 8}));
  choice.Update("k");
  choice.Update("k");
  // No window was asked for at row 39, so the start is still 0 and row 38 lands at the bottom; a
  // call in between would have given [32, 40) and kept it.
  EXPECT_EQ(choice.Window(8), (RowWindow{31, 39}));
  EXPECT_EQ(choice.Window(0), (RowWindow{0, 40}));
  for (const char* other : {"J", "K", "enter", "left", "[j]"}) EXPECT_FALSE(choice.Update(other)) << other;
  EXPECT_EQ(choice.Pointer(), 38u);
}

TEST(Choice, NewRowsKeepThePointerInRangeAndNoRowsIgnoreMoves) {
  Choice<int> choice(numbers(5));
  // Wraps from row 0 to row 4, which the three new rows no longer have.
  choice.Update("up");
  choice.SetRows(numbers(3));
  EXPECT_EQ(choice.Pointer(), 2u);
  choice.SetRows({});
  EXPECT_TRUE(choice.Empty());
  // The key is still reported as taken; only the move is skipped, as there is no row count to
  // divide by.
  EXPECT_TRUE(choice.Update("down"));
  EXPECT_EQ(choice.Pointer(), 0u);
  EXPECT_EQ(choice.View(4, ">", " ", [](int) { return std::string("x"); }), "");
}

TEST(Choice, ViewDrawsTheWindowWithTheMarkerOnThePointersRow) {
  Choice<int> choice(numbers(6));
  for (int i = 0; i < 4; ++i) choice.Update("down");
  auto caption = [](int row) { return "row " + std::to_string(row); };
  EXPECT_EQ(choice.View(3, "> ", "  ", caption), "  row 2\n  row 3\n> row 4\n");
  EXPECT_EQ(choice.View(0, "> ", "  ", caption), "  row 0\n  row 1\n  row 2\n  row 3\n> row 4\n  row 5\n");
}

}  // namespace
}  // namespace widgets
