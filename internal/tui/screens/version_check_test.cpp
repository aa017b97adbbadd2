/*
 * Hands the version check screen ready-made results and key presses through its model, then looks
 * at the returned command, the drawn frame and the current screen. The results come from
 * versionCheckResult, so the command that Init returns is looked at but not run. A probe screen
 * waits behind the check in the fixture; the last tests use the real menu and the pull flow's
 * first step instead.
 */
#include "internal/tui/screens/version_check.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/term/width.hpp"
#include "internal/tui/screens/error.hpp"
#include "internal/tui/screens/menu.hpp"
#include "internal/tui/screens/steps.hpp"
#include "tests/support/screen_test_support.hpp"

namespace vexlat::tui::screens {
namespace {

using testsupport::Host;
using testsupport::Key;
using testsupport::Plain;

// Stands for the menu; its Init answers a quit command so the test can see that
// the hand-over returned it.
struct NextProbe : Screen {
  Cmd Init(Model&) override { return Cmd::Quit(); }
  Cmd Update(Model&, const Msg&) override { return {}; }
  std::string View(Model&) override { return "next"; }
};

struct VersionCheckTest : ::testing::Test {
  // The lambda runs on the spot because SetNext has to be called before the host takes the screen.
  Host<VersionCheckScreen> host{[] {
    auto screen = NewVersionCheckScreen();
    screen->SetNext(std::make_unique<NextProbe>());
    return screen;
  }()};

  // Feeds a successful result to the model and passes on the command it answers; an empty command
  // tests as false.
  Cmd Deliver(int major, int minor, int patch, bool mandatory) {
    return host.model.Update(Msg{versionCheckResult(domain::Version{major, minor, patch, true, mandatory})});
  }
  bool OnNext() const { return host.Current<NextProbe>() != nullptr; }
};

TEST(VersionCheckResultTest, NoticeTexts) {
  EXPECT_EQ(Plain(versionNotice({0, 12, 2, true, false}, false)),
            "A new version of vexlat is available (v0,12,2). Current version is (v0,12,3) Please update to the "
            "latest version.\n\nTo updata run: 'brew upgrade Korvanta/tap/vexlat'");
  const std::string mandatory = Plain(versionNotice({0, 13, 0, true, true}, true));
  EXPECT_EQ(mandatory,
            "A new version of vexlat is available (v0,13,0). Current version is (v0,12,3) Please update to the "
            "latest version.\n\n\u26a0\ufe0f This is a mandatory update. Older versions of vexlat are no longer "
            "supported. \u26a0\ufe0f\n\nTo updata run: 'brew upgrade Korvanta/tap/vexlat'");
  EXPECT_EQ(mandatory.find('\n'), 113u);
}

TEST_F(VersionCheckTest, StartsTheCheckAndShowsABlankFrameMeanwhile) {
  EXPECT_EQ(host.model.Init().kind(), Cmd::Kind::Run);
  // An empty Message inside the frame: one empty row plus a blank one above and below, each four
  // padding columns wide.
  EXPECT_EQ(host.model.View(), "    \n    \n    ");
}

TEST_F(VersionCheckTest, TheSameReleaseHandsOverInTheSameUpdate) {
  // Mandatory is set here, but the numbers equal our 0,12,3, so the flag alone does not hold the
  // user.
  EXPECT_TRUE(Deliver(0, 12, 3, true).IsQuit()) << "the next screen's Init command is returned";
  EXPECT_TRUE(OnNext());
}

TEST_F(VersionCheckTest, ANewerReleaseShowsTheNoticeAndEnterGoesOn) {
  EXPECT_FALSE(Deliver(1, 0, 0, false));
  ASSERT_TRUE(host.StillCurrent());
  EXPECT_FALSE(host.screen->MandatoryUpdate);
  auto lines = host.ViewLines();
  // Seven rows: the frame's two, the sentence, the upgrade command, the key hint and the two empty
  // rows between them.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1].substr(0, 53), "  A new version of vexlat is available (v1,0,0). Curr");
  EXPECT_EQ(lines[5], "  Press Enter to continue or q/ctrl+c/esc to exit");
  EXPECT_TRUE(host.model.Update(Key("enter")).IsQuit());
  EXPECT_TRUE(OnNext());
}

TEST_F(VersionCheckTest, AMandatoryReleaseHoldsTheUserUntilTheyQuit) {
  EXPECT_FALSE(Deliver(0, 13, 0, true));
  EXPECT_TRUE(host.screen->MandatoryUpdate);
  EXPECT_FALSE(host.model.Update(Key("enter")));
  EXPECT_TRUE(host.StillCurrent());
  auto lines = host.ViewLines();
  // Two rows more than for an optional release: the mandatory paragraph and the empty row after
  // it.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[7], "  Press q/ctrl+c/esc to exit");
  // The notice's first line: 113 columns of text, 117 with the frame.
  EXPECT_EQ(term::StringWidth(host.model.View().substr(0, host.model.View().find('\n'))), 117);
  // Quitting is only a returned command, so the same screen can be asked three times in a row.
  for (const char* quit : {"q", "esc", "ctrl+c"}) EXPECT_TRUE(host.model.Update(Key(quit)).IsQuit()) << quit;
  EXPECT_TRUE(host.StillCurrent());
}

TEST_F(VersionCheckTest, EnterDuringTheCheckGoesOnAndTheLateResultIsIgnored) {
  EXPECT_TRUE(host.model.Update(Key("enter")).IsQuit());
  ASSERT_TRUE(OnNext());
  // The probe is current by now and answers nothing; a late failure must not open the error screen
  // either.
  EXPECT_FALSE(Deliver(0, 13, 0, true));
  EXPECT_FALSE(host.model.Update(Msg{versionCheckResult(std::unexpected(Error{"late"}))}));
  EXPECT_TRUE(OnNext());
}

TEST_F(VersionCheckTest, AFailedCheckEndsOnTheErrorScreen) {
  EXPECT_FALSE(host.model.Update(Msg{versionCheckResult(std::unexpected(Error{"Forbidden status code: 403"}))}));
  auto* error = host.Current<ErrorScreen>();
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->message(), "Forbidden status code: 403");
}

TEST_F(VersionCheckTest, OtherKeysAndSizesChangeNothingButTheSize) {
  // Key names match exactly: neither "Q" nor "[q]" counts as "q".
  for (const char* key : {"Q", "x", "up", "[q]"}) EXPECT_FALSE(host.model.Update(Key(key))) << key;
  EXPECT_FALSE(host.model.Update(testsupport::Size(120, 40)));
  EXPECT_EQ(host.model.Width, 120);
  EXPECT_EQ(host.model.Height, 40);
  EXPECT_TRUE(host.StillCurrent());
  EXPECT_TRUE(host.screen->Message.empty());
}

TEST(VersionCheckEntryTest, TheMenuIsTheNextScreenAndItsInitIsReturned) {
  auto check = NewVersionCheckScreen();
  check->SetNext(NewMenuScreen());
  Host host(std::move(check));
  // The real menu's Init gives an empty command, so the answer is false here where the probe's
  // would be a quit.
  EXPECT_FALSE(host.model.Update(Msg{versionCheckResult(domain::Version{0, 12, 3, true, true})}));
  EXPECT_NE(host.Current<MenuScreen>(), nullptr);
}

// The order in steps.hpp: the pull flow's first step is the check, which goes on to the menu.
TEST(VersionCheckEntryTest, ThePullFlowsCheckGoesOnToTheMenu) {
  Host host(NewStepScreen(pullFlow.front(), 0));
  ASSERT_NE(host.Current<VersionCheckScreen>(), nullptr);
  EXPECT_FALSE(host.model.Update(Msg{versionCheckResult(domain::Version{0, 12, 3, true, false})}));
  EXPECT_NE(host.Current<MenuScreen>(), nullptr);
}

}  // namespace
}  // namespace vexlat::tui::screens
