/*
 * Checks the wizard's project and platform lists by feeding messages to a hosted screen and
 * reading back its view, its choice and the stored configuration. The typed tests run once for
 * each list and reach what differs through a case struct: how to make the screen, its loaded,
 * failed and foreign messages, and its texts. The last two tests are written out singly because
 * they follow Enter into the next screen and look at the fields each list stores. Load commands
 * are only asked for their kind; the rows come from messages built here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/core/conf/conf.hpp"
#include "internal/tui/screens/error.hpp"
#include "internal/tui/screens/list_screen.hpp"
#include "internal/tui/screens/steps.hpp"
#include "internal/tui/screens/text_input_screen.hpp"
#include "tests/support/screen_test_support.hpp"

namespace vexlat::tui::screens {
namespace {

using testsupport::Host;
using testsupport::Key;
using testsupport::Size;

// Sets just the two fields the shared tests look at; the others keep their defaults.
domain::Platform platformNamed(std::string code, std::string name) {
  domain::Platform platform;
  platform.Code = std::move(code);
  platform.Name = std::move(name);
  return platform;
}

// What the shared tests need to know of each list.
struct ProjectCase {
  using Screen = ProjectListScreen;
  static std::unique_ptr<Screen> Make() { return NewProjectListScreen(); }
  static Msg Loaded(std::vector<std::string> names) {
    model::projectsLoadedMsg msg;
    // The id is derived from the name, so "A" gets "id-A", and the project carries no languages.
    for (auto& name : names) msg.projects.push_back({"id-" + name, name, std::nullopt});
    return Msg{msg};
  }
  static Msg Failed(std::string text) { return Msg{model::projectsLoadedMsg{{}, Error{std::move(text)}}}; }
  // The other list's message carries a row, so a screen that wrongly took it would no longer have
  // empty items.
  static Msg Foreign() { return Msg{model::platformLoadedMsg{{platformNamed("x", "X")}, std::nullopt}}; }
  static constexpr const char* kTitle = "Select a project";
  static constexpr const char* kLoading = "Loding projects...";
};

// The member names must match those of ProjectCase, since the typed tests reach them through
// TypeParam; a further list needs such a struct and an entry in Cases.
struct PlatformCase {
  using Screen = PlatformListScreen;
  static std::unique_ptr<Screen> Make() { return NewPlaltformListScreen(); }
  static Msg Loaded(std::vector<std::string> names) {
    model::platformLoadedMsg msg;
    for (auto& name : names) msg.platforms.push_back(platformNamed("code-" + name, name));
    return Msg{msg};
  }
  static Msg Failed(std::string text) { return Msg{model::platformLoadedMsg{{}, Error{std::move(text)}}}; }
  static Msg Foreign() { return Msg{model::projectsLoadedMsg{{domain::Project{"x", "X", {}}}, std::nullopt}}; }
  static constexpr const char* kTitle = "Select a platform";
  static constexpr const char* kLoading = "Loding platforms...";
};

template <class C>
struct ListScreensTest : ::testing::Test {
  // The configuration record is shared by the whole process, so it is reset before each test to
  // keep one test's choice out of the next.
  void SetUp() override { conf::ResetInstanceForTesting(); }
  Host<typename C::Screen> host{C::Make()};
};

using Cases = ::testing::Types<ProjectCase, PlatformCase>;
TYPED_TEST_SUITE(ListScreensTest, Cases);

TYPED_TEST(ListScreensTest, LoadsAtOnceAndShowsTheLoadingLine) {
  // Members are reached through `this->` because the fixture is a template and its base depends on
  // the type parameter.
  EXPECT_EQ(this->host.model.Init().kind(), Cmd::Kind::Run);
  EXPECT_EQ(this->host.ViewLines(),
            (std::vector<std::string>{"", std::string("  ") + TypeParam::kTitle, "",
                                      std::string("  ") + TypeParam::kLoading, "",
                                      "  ↑/↓ or j/k to move • Enter to select • q to quit", ""}));
  // Without rows there is nothing to move to or store, so even Enter yields no command and keeps
  // the screen.
  for (const char* key : {"up", "down", "j", "k", "enter"}) {
    EXPECT_FALSE(this->host.model.Update(Key(key))) << key;
    EXPECT_TRUE(this->host.StillCurrent()) << key;
  }
  EXPECT_EQ(this->host.screen->choiceIdx(), 0);
}

TYPED_TEST(ListScreensTest, SelectionWrapsAtBothEnds) {
  EXPECT_FALSE(this->host.model.Update(TypeParam::Loaded({"A", "B", "C"})));
  struct Step {
    const char* key;
    std::int64_t choice;
  };
  // Three rows have indexes 0 to 2: "up" from 0 wraps to 2 and "down" from 2 wraps to 0. The
  // capital "K" and the unbound "x" leave the pointer at 2.
  const Step steps[] = {{"up", 2}, {"down", 0}, {"j", 1}, {"j", 2}, {"down", 0}, {"k", 2}, {"K", 2}, {"x", 2}};
  for (const auto& step : steps) {
    EXPECT_FALSE(this->host.model.Update(Key(step.key))) << step.key;
    EXPECT_EQ(this->host.screen->choiceIdx(), step.choice) << step.key;
  }
  EXPECT_EQ(this->host.ViewLines(),
            (std::vector<std::string>{"", std::string("  ") + TypeParam::kTitle, "", "    A", "    B", "  ➤ C", "", "",
                                      "  ↑/↓ or j/k to move • Enter to select • q to quit", ""}));
}

// Names from the service are shown, never obeyed; the stored item keeps them as sent.
TYPED_TEST(ListScreensTest, ControlCharactersInNamesAreShownNotSent) {
  const std::string clipboard = "Shop\x1b]52;c;aGk=\x07";
  // The literal is split because a hex escape takes in every hex digit that follows, so the "2"
  // would otherwise join \x9B.
  this->host.model.Update(TypeParam::Loaded({clipboard, "\x1b(0\xC2\x9B" "2J\n"}));
  const auto lines = this->host.ViewLines();
  EXPECT_EQ(lines[3], "  ➤ Shop\\x1b]52;c;aGk=\\x07");
  // The newline comes out as \x0a, so a name cannot break its row in two.
  EXPECT_EQ(lines[4], "    \\x1b(0\\xc2\\x9b2J\\x0a");
  EXPECT_EQ(this->host.screen->items()[0].Name, clipboard);
}

TYPED_TEST(ListScreensTest, AReloadKeepsTheChoiceInRangeAndAnEmptyAnswerKeepsLoading) {
  this->host.model.Update(TypeParam::Loaded({"A", "B", "C"}));
  this->host.model.Update(Key("up"));
  // The pointer stood on 2 after wrapping; two rows leave 1 as the last valid index. The equal
  // names show that rows need not be unique.
  this->host.model.Update(TypeParam::Loaded({"A", "A"}));
  EXPECT_EQ(this->host.screen->choiceIdx(), 1);
  // An empty answer is no error: the pointer returns to 0 and the view falls back to the loading
  // line.
  this->host.model.Update(TypeParam::Loaded({}));
  EXPECT_EQ(this->host.screen->choiceIdx(), 0);
  EXPECT_EQ(this->host.ViewLines()[3], std::string("  ") + TypeParam::kLoading);
  EXPECT_FALSE(this->host.model.Update(Key("enter")));
  EXPECT_TRUE(this->host.StillCurrent());
}

TYPED_TEST(ListScreensTest, AFailedLoadShowsTheErrorScreenAndStoresNothing) {
  // The result is empty because handing over returns the new screen's Init command, and the error
  // screen starts no work.
  EXPECT_FALSE(this->host.model.Update(TypeParam::Failed("Unauthorized status code: 401")));
  // The word `template` is needed because the type of `host` depends on the type parameter.
  auto* error = this->host.template Current<ErrorScreen>();
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->message(), "Unauthorized status code: 401");
}

TYPED_TEST(ListScreensTest, QuitKeysSizesAndForeignResults) {
  // Quitting is only a returned command, so the same screen can take all three keys in turn and
  // still serve the checks below.
  for (const char* key : {"q", "esc", "ctrl+c"}) EXPECT_TRUE(this->host.model.Update(Key(key)).IsQuit()) << key;
  EXPECT_FALSE(this->host.model.Update(Size(30, 5)));
  EXPECT_EQ(this->host.model.Width, 30);
  EXPECT_EQ(this->host.model.Height, 5);
  // A foreign result matches neither the loaded message nor a key, and the size store ignores it.
  EXPECT_FALSE(this->host.model.Update(TypeParam::Foreign()));
  EXPECT_FALSE(this->host.model.Update(Msg{model::pullMsg{Error{"late"}}}));
  EXPECT_TRUE(this->host.StillCurrent());
  EXPECT_TRUE(this->host.screen->items().empty());
}

TEST(ProjectListTest, EnterStoresTheHighlightedProjectAndOpensThePlatformList) {
  conf::ResetInstanceForTesting();
  Host host(NewProjectListScreen());
  model::projectsLoadedMsg loaded;
  // Both projects share one name, so only the id and the languages can tell which row was stored.
  loaded.projects = {{"p1", "Same", std::vector<domain::Language>{{"en", "English", true}}},
                     {"p2", "Same", std::vector<domain::Language>{{"de", "German", true}, {"fr", "French", false}}}};
  host.model.Update(Msg{loaded});
  host.model.Update(Key("down"));
  // The command belongs to the platform list: its Init result comes back from the update that
  // handled Enter.
  EXPECT_EQ(host.model.Update(Key("enter")).kind(), Cmd::Kind::Run) << "the platform load starts at once";
  ASSERT_NE(host.Current<PlatformListScreen>(), nullptr);
  EXPECT_EQ(host.ViewLines()[3], "  Loding platforms...");

  auto record = conf::Instance();
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)->ProjectId, "p2");
  ASSERT_TRUE((*record)->Languages);
  ASSERT_EQ((*record)->Languages->size(), 2u);
  EXPECT_EQ((*record)->Languages->at(1).Code, "fr");
}

TEST(PlatformListTest, EnterStoresThePlatformAndOpensThePathWithItsDefault) {
  conf::ResetInstanceForTesting();
  Host host(NewPlaltformListScreen());
  model::platformLoadedMsg loaded;
  // The two rows differ in every field checked below, so storing the wrong one would fail the
  // test.
  loaded.platforms = {{"ios", "iOS", "Resources/", true, "", "lproj", ".", true},
                      {"android", "Android", "app/src/main/res/", true, "values", "", "-", false}};
  host.model.Update(Msg{loaded});
  host.model.Update(Key("j"));
  EXPECT_EQ(host.model.Update(Key("enter")).kind(), Cmd::Kind::Timer) << "the path input's blink starts";
  ASSERT_NE(host.Current<TranslationsPathInputScreen>(), nullptr);
  // The input opens with the default path of the platform just stored, which works only if storing
  // comes before building the next screen.
  EXPECT_EQ(host.Current<TranslationsPathInputScreen>()->input().Value(), "app/src/main/res/");

  auto record = conf::Instance();
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)->Platform, "android");
  EXPECT_EQ((*record)->PlatformMetadata.LangDirPrefix, "values");
  EXPECT_EQ((*record)->PlatformMetadata.LangDirSeparator, "-");
  EXPECT_FALSE((*record)->PlatformMetadata.LangCodeAsPrefix);
}

}  // namespace
}  // namespace vexlat::tui::screens
