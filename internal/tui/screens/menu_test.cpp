/*
 * Drives the action menu with key, size and result messages and checks the highlighted row, the
 * drawn lines and the screen that follows. Each case starts from a fresh host, so the pointer
 * begins on row 0.
 */
#include "internal/tui/screens/menu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/tui/screens/progress_screen.hpp"
#include "internal/tui/screens/steps.hpp"
#include "tests/support/screen_test_support.hpp"

namespace vexlat::tui::screens {
namespace {

using testsupport::Host;
using testsupport::Key;
using testsupport::Size;

TEST(MenuTest, NavigationWrapsAndIgnoresCapitals) {
  struct Case {
    std::vector<const char*> keys;
    std::int64_t choice;
  };
  // With two rows a single step either way leads to 1 and a second one back to 0. Capitals do
  // nothing, so "Q" after "k" neither moves nor quits, and Enter after "up" meets the disabled row
  // and keeps the menu.
  const Case cases[] = {
      {{"up"}, 1},          {{"k"}, 1},           {{"up", "up"}, 0}, {{"down"}, 1},         {{"j", "j"}, 0},
      {{"down", "down"}, 0}, {{"K", "J", "x"}, 0}, {{"k", "Q"}, 1},  {{"up", "enter"}, 1},
  };
  for (const auto& c : cases) {
    Host host(NewMenuScreen());
    std::string keys;
    for (const char* key : c.keys) {
      keys += std::string(key) + " ";
      // Keys are gathered before the check, so a failure prints the whole sequence up to the key
      // that caused it.
      EXPECT_FALSE(host.model.Update(Key(key))) << keys;
    }
    ASSERT_TRUE(host.StillCurrent()) << keys;
    EXPECT_EQ(host.screen->choiceIdx(), c.choice) << keys;
  }
}

TEST(MenuTest, QuitKeysQuitFromEveryRow) {
  for (const char* key : {"q", "esc", "ctrl+c"}) {
    for (int row = 0; row < 2; ++row) {
      Host host(NewMenuScreen());
      if (row == 1) host.model.Update(Key("down"));
      EXPECT_TRUE(host.model.Update(Key(key)).IsQuit()) << key << " on row " << row;
    }
  }
}

TEST(MenuTest, EnterOnPullStartsThePullWithTheModelsWidth) {
  // Width 0 stands for a model that has had no size message: the bar then gets the least width,
  // 10, while 80 columns give 76.
  for (int width : {0, 80}) {
    Host host(NewMenuScreen());
    EXPECT_FALSE(host.model.Init());
    if (width) host.model.Update(Size(width, 24));
    Cmd cmd = host.model.Update(Key("enter"));
    EXPECT_EQ(cmd.kind(), Cmd::Kind::Run) << "the pull's command comes back from the same update";
    // The menu has been replaced by now, so the pull screen is looked up as the current one.
    auto* pull = host.Current<PullScreen>();
    ASSERT_NE(pull, nullptr);
    EXPECT_EQ(pull->barWidth(), width ? width - 4 : 10);
  }
}

TEST(MenuTest, ADisabledRowIsHighlightedButEnterDoesNothing) {
  Host host(NewMenuScreen());
  host.model.Update(Key("down"));
  EXPECT_FALSE(host.model.Update(Key("enter")));
  EXPECT_TRUE(host.StillCurrent());
  EXPECT_EQ(host.ViewLines(), (std::vector<std::string>{"", "  Select an action", "", "    Pull",
                                                        "  ➤ Push (Comming Soon)", "",
                                                        "  ↑/↓ or j/k to move • Enter to select • q to quit", ""}));
}

TEST(MenuTest, SizesAndForeignResultsLeaveTheChoiceAlone) {
  Host host(NewMenuScreen());
  // Moving off row 0 first lets the last check tell a kept choice from a reset one.
  host.model.Update(Key("down"));
  EXPECT_FALSE(host.model.Update(Size(50, 10)));
  EXPECT_EQ(host.model.Width, 50);
  EXPECT_EQ(host.model.Height, 10);
  EXPECT_FALSE(host.model.Update(Msg{model::versionCheckMsg{}}));
  EXPECT_FALSE(host.model.Update(Msg{model::pullMsg{}}));
  EXPECT_TRUE(host.StillCurrent());
  EXPECT_EQ(host.screen->choiceIdx(), 1);
}

}  // namespace
}  // namespace vexlat::tui::screens
