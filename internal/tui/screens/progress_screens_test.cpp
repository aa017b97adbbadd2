/*
 * Runs one set of checks over both progress screens, the one that generates the configuration and
 * the one that pulls. A case struct gives the typed tests a factory, a result message, a foreign
 * message and the expected texts, and the fixture hosts a new screen for each test. The tests feed
 * messages to the host's model by hand, then look at the command returned, the bar's fraction and
 * the rendered lines. The order matters: a successful result starts the ticks, and the ticks lead
 * to the done screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/tui/screens/done.hpp"
#include "internal/tui/screens/error.hpp"
#include "internal/tui/screens/progress_screen.hpp"
#include "internal/tui/screens/steps.hpp"
#include "tests/support/screen_test_support.hpp"

namespace vexlat::tui::screens {
namespace {

using testsupport::Host;
using testsupport::Key;
using testsupport::Size;

struct GenerateCase {
  using Screen = GenerateConfScreen;
  static std::unique_ptr<Screen> Make(std::int64_t width) { return NewGenerateConfScreen(width); }
  static Msg Result(std::optional<Error> err) { return Msg{model::confGeneratedMsg{std::move(err)}}; }
  // Another screen's result, which this one must ignore.
  static Msg Foreign() { return Msg{model::pullMsg{}}; }
  static constexpr const char* kTitle = "Generating conf file";
  static constexpr const char* kDone = "Configuration file 'vexlat.json' generated successfully ✅";
};

struct PullCase {
  using Screen = PullScreen;
  static std::unique_ptr<Screen> Make(std::int64_t width) { return NewPullScreen(width); }
  static Msg Result(std::optional<Error> err) { return Msg{model::pullMsg{std::move(err)}}; }
  // Filled in and without an error, so the message is ignored for its type and not because it is
  // empty.
  static Msg Foreign() { return Msg{model::versionCheckMsg{domain::Version{9, 9, 9, true, true}, true, true, std::nullopt}}; }
  static constexpr const char* kTitle = "Pulling translations";
  static constexpr const char* kDone = "Translations pulled successfully ✅";
};

// The time inside stays at its default, since Update looks only at the message's type.
const Msg kTick{model::progressTickMsg{}};

template <class C>
struct ProgressScreensTest : ::testing::Test {
  // Width 0 is raised to the minimum, so the bar is 10 cells wide until a size message comes.
  Host<typename C::Screen> host{C::Make(0)};
};

using Cases = ::testing::Types<GenerateCase, PullCase>;
TYPED_TEST_SUITE(ProgressScreensTest, Cases);

TYPED_TEST(ProgressScreensTest, StartsTheWorkWithAnEmptyBar) {
  EXPECT_EQ(this->host.model.Init().kind(), Cmd::Kind::Run);
  // Of the 10 cells, the percentage takes five ("   0%") and leaves five for the bar itself.
  EXPECT_EQ(this->host.ViewLines(), (std::vector<std::string>{"", std::string("  ") + TypeParam::kTitle, "",
                                                              "  ░░░░░   0%", "", "  Press q to cancel", ""}));
}

TYPED_TEST(ProgressScreensTest, SuccessFillsTheBarInElevenTicksThenEndsOnTheDoneScreen) {
  Cmd cmd = this->host.model.Update(TypeParam::Result(std::nullopt));
  ASSERT_EQ(cmd.kind(), Cmd::Kind::Timer);
  EXPECT_EQ(cmd.after(), std::chrono::milliseconds(60));
  EXPECT_EQ(this->host.screen->percent(), 0.0) << "the bar moves only on ticks";

  // Summed the same way as the screen does it, so that exact equality holds; 10 * 0.1 would give
  // 1.0 instead.
  double expected = 0;
  for (int tick = 1; tick <= 10; ++tick) {
    cmd = this->host.model.Update(kTick);
    expected += 0.1;
    ASSERT_TRUE(this->host.StillCurrent()) << "tick " << tick;
    EXPECT_EQ(cmd.kind(), Cmd::Kind::Timer) << "tick " << tick;
    EXPECT_EQ(this->host.screen->percent(), expected) << "tick " << tick;
  }
  EXPECT_EQ(this->host.screen->percent(), 0.9999999999999999);
  // Just under 1.0 already rounds to a full bar and 100%, one tick before the screen ends.
  EXPECT_EQ(this->host.ViewLines()[3], "  █████ 100%");

  EXPECT_TRUE(this->host.model.Update(kTick).IsQuit()) << "the eleventh tick ends the program";
  // The template keyword is required because the host's type depends on TypeParam.
  auto* done = this->host.template Current<DoneScreen>();
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->DoneText, TypeParam::kDone);
}

TYPED_TEST(ProgressScreensTest, AFailureShowsTheErrorScreenWithoutATick) {
  // An empty command means that no timer was started, so the bar can't move after a failure.
  EXPECT_FALSE(this->host.model.Update(TypeParam::Result(Error{"empty base64 input"})));
  auto* error = this->host.template Current<ErrorScreen>();
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->message(), "empty base64 input");
}

TYPED_TEST(ProgressScreensTest, QuitKeysEndAtOnceEvenDuringTheTicksOtherKeysDoNothing) {
  for (const char* key : {"Q", "enter", "x", "[q]"}) EXPECT_FALSE(this->host.model.Update(Key(key))) << key;
  // A success and one tick put the bar at 0.1 with the next timer due, the state in which the quit
  // keys are tried.
  this->host.model.Update(TypeParam::Result(std::nullopt));
  this->host.model.Update(kTick);
  for (const char* key : {"q", "esc", "ctrl+c"}) EXPECT_TRUE(this->host.model.Update(Key(key)).IsQuit()) << key;
  EXPECT_TRUE(this->host.StillCurrent()) << "no done screen after a quit";
}

TYPED_TEST(ProgressScreensTest, AnotherScreensResultIsIgnored) {
  EXPECT_FALSE(this->host.model.Update(TypeParam::Foreign()));
  // Carries an error on purpose: only an error in the screen's own result type may open the error
  // screen.
  EXPECT_FALSE(this->host.model.Update(Msg{model::projectsLoadedMsg{{}, Error{"late"}}}));
  EXPECT_TRUE(this->host.StillCurrent());
  EXPECT_EQ(this->host.screen->percent(), 0.0);
}

TYPED_TEST(ProgressScreensTest, TheBarIsTheWidthLessFourButAtLeastTen) {
  EXPECT_EQ(this->host.screen->barWidth(), 10);
  struct Case {
    int width;
    int bar;
  };
  // 80 - 4 = 76 and 15 - 4 = 11; 12 - 4 = 8 is raised to 10, and 14 is the last width that gives
  // exactly 10.
  for (const Case& c : {Case{80, 76}, Case{12, 10}, Case{14, 10}, Case{15, 11}, Case{0, 10}}) {
    EXPECT_FALSE(this->host.model.Update(Size(c.width, 9)));
    EXPECT_EQ(this->host.model.Width, c.width);
    EXPECT_EQ(this->host.screen->barWidth(), c.bar) << c.width;
  }
  // The constructor applies the same rule as a size message: 100 - 4 = 96.
  Host<typename TypeParam::Screen> wide(TypeParam::Make(100));
  EXPECT_EQ(wide.screen->barWidth(), 96);
}

TEST(WidgetWidthTest, NeverBelowTenAndNeverOverflows) {
  EXPECT_EQ(WidgetWidth(-5), 10);
  EXPECT_EQ(WidgetWidth(1000), 996);
  // A huge width must stay large and not wrap round to a negative number, which the minimum would
  // turn into 10.
  EXPECT_GT(WidgetWidth(INT64_MAX), 10);
}

}  // namespace
}  // namespace vexlat::tui::screens
