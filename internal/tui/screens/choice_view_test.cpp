/*
 * Tests the fitting of a choice to the terminal's height at two levels. A table pins down the
 * layout arithmetic, height by height, for a gap of two and of one. The other tests drive the real
 * project list and menu with size and key messages and compare the lines on screen, so they also
 * cover how the window of rows follows the pointer.
 */
#include "internal/tui/screens/choice_view.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "internal/tui/screens/list_screen.hpp"
#include "internal/tui/screens/menu.hpp"
#include "internal/tui/screens/steps.hpp"
#include "tests/support/print_case.hpp"
#include "tests/support/screen_test_support.hpp"

namespace vexlat::tui::screens {
namespace {

using testsupport::Host;
using testsupport::Key;
using vexlat::testsupport::PrintTo;
using testsupport::Size;

struct FitCase {
  const char* label;
  std::int64_t height;
  int gap;
  ChoiceLayout layout;
};

class Fit : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fit, KeepsThePointersRowThenTheHintThenTheTitle) {
  EXPECT_EQ(FitChoice(GetParam().height, GetParam().gap), GetParam().layout);
}

// Fields: rows, title, titleGap, gap, hint, frameTop, frameBottom.
INSTANTIATE_TEST_SUITE_P(
    Heights, Fit,
    ::testing::Values(FitCase{"unknown_height_every_row", 0, 2, {0, true, true, 2, true, true, true}},
                      FitCase{"list_at_15_rows", 15, 2, {8, true, true, 2, true, true, true}},
                      FitCase{"list_one_row_and_all_else", 8, 2, {1, true, true, 2, true, true, true}},
                      FitCase{"list_loses_a_blank_line", 7, 2, {1, true, true, 1, true, true, true}},
                      FitCase{"list_loses_the_blank_lines", 5, 2, {1, true, false, 0, true, true, true}},
                      FitCase{"list_loses_the_frame", 3, 2, {1, true, false, 0, true, false, false}},
                      FitCase{"list_row_and_hint", 2, 2, {1, false, false, 0, true, false, false}},
                      FitCase{"list_row_alone", 1, 2, {1, false, false, 0, false, false, false}},
                      FitCase{"menu_one_row_and_all_else", 7, 1, {1, true, true, 1, true, true, true}},
                      FitCase{"menu_loses_its_blank_line", 6, 1, {1, true, true, 0, true, true, true}}),
    vexlat::testsupport::CaseLabel{});

const std::string kHint = "  ↑/↓ or j/k to move • Enter to select • q to quit";

// 40 projects in a 15-row terminal: past the bottom the window follows the
// pointer, and the title, the pointer and the hint stay in view.
TEST(ChoiceViewTest, ALongListShowsAWindowThatFollowsThePointer) {
  Host host(NewProjectListScreen());
  model::projectsLoadedMsg loaded;
  for (int i = 0; i < 40; ++i) loaded.projects.push_back({"id", "P" + std::to_string(i), std::nullopt});
  host.model.Update(Msg{loaded});
  // Of 15 rows, 7 go to the frame, title, hint and blank lines, which leaves a window of 8.
  host.model.Update(Size(100, 15));
  for (int i = 0; i < 20; ++i) host.model.Update(Key("j"));
  // Twenty steps down put the pointer on P20, the last of the window's 8 rows, so P13 is the
  // first. On screen the rows start at index 3, after the frame, the title and its blank line.
  std::vector<std::string> expected = {"", "  Select a project", ""};
  for (int i = 13; i < 20; ++i) expected.push_back("    P" + std::to_string(i));
  expected.insert(expected.end(), {"  ➤ P20", "", "", kHint, ""});
  EXPECT_EQ(host.ViewLines(), expected);

  host.model.Update(Key("k"));  // inside the window: it stays
  EXPECT_EQ(host.ViewLines()[3], "    P13");
  // From P19, 19 steps reach P0 and the twentieth wraps round to P39, so the window shows P32 to
  // P39.
  for (int i = 0; i < 20; ++i) host.model.Update(Key("up"));
  // Past the first row to the last: the window stands at the end.
  EXPECT_EQ(host.ViewLines()[3], "    P32");
  EXPECT_EQ(host.ViewLines()[10], "  ➤ P39");
  // Eight steps up from P39 lead to P31, one above the window's top, so the window moves by a
  // single row.
  for (int i = 0; i < 8; ++i) host.model.Update(Key("k"));
  EXPECT_EQ(host.ViewLines()[3], "  ➤ P31") << "up past the window's top: the pointer's row leads it";

  host.model.Update(Size(100, 0));  // no limit: every row
  // The 7 are the frame's two rows, the title, its blank line, the two blank lines of the gap and
  // the hint.
  EXPECT_EQ(host.ViewLines().size(), 40u + 7u);
}

TEST(ChoiceViewTest, ATinyHeightKeepsThePointersRowFirstThenTheHintThenTheTitle) {
  struct Case {
    int height;
    std::vector<std::string> lines;
  };
  // At height 6 the pointer's row leaves five: hint, title, both frame rows and the blank line
  // below the title use them up, so the hint follows the row directly.
  const Case cases[] = {
      {6, {"", "  Select an action", "", "  ➤ Push (Comming Soon)", kHint, ""}},
      {3, {"  Select an action", "  ➤ Push (Comming Soon)", kHint}},
      {2, {"  ➤ Push (Comming Soon)", kHint}},
      {1, {"  ➤ Push (Comming Soon)"}},
  };
  for (const auto& c : cases) {
    Host host(NewMenuScreen());
    host.model.Update(Size(80, c.height));
    // Moves the pointer off its starting row, so a window that ignored the pointer would show the
    // wrong action.
    host.model.Update(Key("down"));
    EXPECT_EQ(host.ViewLines(), c.lines) << c.height;
  }
}

}  // namespace
}  // namespace vexlat::tui::screens
