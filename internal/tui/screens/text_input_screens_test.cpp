/*
 * Tests the text input screen through its two wizard steps, the API key and the translations path,
 * and once through a step made of plain values. The typed tests cover what both steps share:
 * blinking, the required message, quit keys and field width. The single tests cover masking,
 * default paths and what Enter stores. The configuration record is shared by the whole process, so
 * the factories reset it before building a screen, and the tests read it back after Enter.
 */
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "internal/core/conf/conf.hpp"
#include "internal/tui/screens/list_screen.hpp"
#include "internal/tui/screens/progress_screen.hpp"
#include "internal/tui/screens/steps.hpp"
#include "internal/tui/screens/text_input_screen.hpp"
#include "tests/support/screen_test_support.hpp"

namespace vexlat::tui::screens {
namespace {

using testsupport::Host;
using testsupport::Key;
using testsupport::Size;

// Sets up the configuration as the wizard has it when the path screen opens.
void choosePlatformWithDefault(std::string defaultPath) {
  // The reset comes first so that nothing stored by an earlier test remains; the setters then make
  // the record that the path screen reads.
  conf::ResetInstanceForTesting();
  conf::SetApiKey("key");
  domain::Platform platform;
  platform.Code = "web";
  platform.DefaultPath = std::move(defaultPath);
  conf::SetPlatformMetadata(platform);
}

struct ApiKeyCase {
  using Screen = ApiKeyInputScreen;
  static std::unique_ptr<Screen> Make() {
    conf::ResetInstanceForTesting();
    return NewApiKeyInputScreen();
  }
  static constexpr const char* kTitle = "Enter your API key (required)";
  static constexpr const char* kRequired = "API key is required";
};

struct PathCase {
  using Screen = TranslationsPathInputScreen;
  static std::unique_ptr<Screen> Make() {
    // An empty default leaves the field empty, as the shared tests need; with a path in it, Enter
    // would go on instead of showing the required message.
    choosePlatformWithDefault("");
    return NewTranslationsPathInputScreen();
  }
  static constexpr const char* kTitle = "Enter the path to the translations folder (required)";
  static constexpr const char* kRequired = "Translations Path is required!";
};

template <class C>
struct TextInputScreensTest : ::testing::Test {
  Host<typename C::Screen> host{C::Make()};
  const std::string& error() const { return host.screen->error(); }
};

using Cases = ::testing::Types<ApiKeyCase, PathCase>;
TYPED_TEST_SUITE(TextInputScreensTest, Cases);

TYPED_TEST(TextInputScreensTest, InitStartsTheBlinking) {
  EXPECT_EQ(this->host.model.Init().kind(), Cmd::Kind::Timer);
}

TYPED_TEST(TextInputScreensTest, TheRequiredMessageStaysUntilAMessageFindsText) {
  EXPECT_FALSE(this->host.model.Update(Key("enter")));
  EXPECT_EQ(this->error(), TypeParam::kRequired);
  auto lines = this->host.ViewLines();
  // Blank, title, blank, field, blank, message, blank, hint, blank. Without the message and the
  // blank after it, seven lines remain.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[1], std::string("  ") + TypeParam::kTitle);
  EXPECT_EQ(lines[5], std::string("  ") + TypeParam::kRequired);
  EXPECT_EQ(lines[7], "  Press Enter to submit or q to exit");

  // Update checks the field before it applies the key, so the "a" arrives while the value is still
  // empty.
  this->host.model.Update(Key("a"));
  EXPECT_EQ(this->error(), TypeParam::kRequired) << "tested while the field was still empty";
  // A blink is enough to clear the message; it need not be a key.
  this->host.model.Update(Msg{widgets::BlinkMsg{}});
  EXPECT_EQ(this->error(), "") << "the next message finds text";
  EXPECT_EQ(this->host.ViewLines().size(), 7u);
}

TYPED_TEST(TextInputScreensTest, QuitKeysQuitEvenWithTextButCapitalQIsTyped) {
  this->host.model.Update(Key("Q"));
  // In brackets the q reaches the field as text, while a plain q quits.
  this->host.model.Update(Key("[q]"));
  EXPECT_EQ(this->host.screen->input().Value(), "Qq");
  for (const char* key : {"q", "esc", "ctrl+c"}) {
    EXPECT_TRUE(this->host.model.Update(Key(key)).IsQuit()) << key;
    // Quit keys are handled before the field sees them, so the value does not change.
    EXPECT_EQ(this->host.screen->input().Value(), "Qq");
  }
}

TYPED_TEST(TextInputScreensTest, TheWindowWidthSetsTheFieldWidth) {
  const std::string value = "abcdefghijklmnopqrstuvwxyz0123";
  this->host.model.Update(Key("[" + value + "]"));
  struct Case {
    int width;
    std::string shown;  // what the field shows, the cursor's cell at the end
  };
  // The field gets the width less 4, at least 10, and the cursor takes one cell. For 20 that is 16
  // cells, so the last 15 characters show; 14 and 12 both give 10 cells and the last 9 characters.
  const Case cases[] = {{100, value}, {14, "vwxyz0123"}, {12, "vwxyz0123"}, {20, "pqrstuvwxyz0123"}};
  for (const auto& c : cases) {
    EXPECT_FALSE(this->host.model.Update(Size(c.width, 30)));
    EXPECT_EQ(this->host.model.Width, c.width);
    std::string shown = c.shown;
    if constexpr (std::is_same_v<TypeParam, ApiKeyCase>) {
      shown.clear();
      // The mask character takes several bytes in UTF-8, so it is appended as a string, once for
      // each character shown.
      for (std::size_t i = 0; i < c.shown.size(); ++i) shown += "•";
    }
    EXPECT_EQ(this->host.ViewLines()[3], "  >> " + shown)
        << c.width;
  }
}

// A step built from values alone: what Enter stores is stored before the next
// screen is built from the model, and a first value is cut at the field's limit.
TEST(TextInputStepTest, EnterStoresFirstThenBuildsTheNextScreenFromTheModel) {
  std::vector<std::string> log;
  // The 120 characters are longer than the field's limit of 100, so the constructor's SetValue has
  // to cut them.
  Host host(std::make_unique<TextInputScreen>(TextInputStep{
      .title = "Name the thing",
      .placeholder = "",
      .value = std::string(120, 'x'),
      .masked = false,
      .requiredMessage = "A name is required",
      .store = [&log](std::string value) { log.push_back("store " + std::to_string(value.size())); },
      .next = [&log](const Model& model) -> std::unique_ptr<Screen> {
        log.push_back("next " + std::to_string(model.Width));
        return NewApiKeyInputScreen();
      },
  }));
  EXPECT_EQ(host.screen->input().Value(), std::string(100, 'x'));
  EXPECT_EQ(host.ViewLines()[1], "  Name the thing");
  // The width must reach the model before Enter, because next reads it from there.
  host.model.Update(Size(33, 10));
  host.model.Update(Key("backspace"));
  EXPECT_EQ(host.model.Update(Key("enter")).kind(), Cmd::Kind::Timer) << "the next screen's Init: its blinking";
  // Backspace left 99 of the 100 characters. The order of the entries proves that store ran before
  // next.
  EXPECT_EQ(log, (std::vector<std::string>{"store 99", "next 33"}));
  EXPECT_FALSE(host.StillCurrent());
}

TEST(ApiKeyInputTest, TheKeyIsMaskedAndStoredExactlyAsTyped) {
  Host host(ApiKeyCase::Make());
  EXPECT_EQ(host.ViewLines()[3], "  >> API key....");
  // The spaces around the key check that nothing is trimmed: 1 + 6 + 1 characters give eight mask
  // characters.
  host.model.Update(Key(" "));
  host.model.Update(Key("[s3cret]"));
  host.model.Update(Key(" "));
  const std::string field = host.ViewLines()[3];
  EXPECT_EQ(field.find("s3cret"), std::string::npos);
  EXPECT_EQ(field, "  >> ••••••••");

  // Enter returns the command of the new screen's Init, here the one that fetches the projects.
  EXPECT_EQ(host.model.Update(Key("enter")).kind(), Cmd::Kind::Run) << "the project load starts at once";
  EXPECT_NE(host.Current<ProjectListScreen>(), nullptr);
  auto record = conf::Instance();
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)->ApiKey, " s3cret ");
}

TEST(TranslationsPathInputTest, OpensWithTheDefaultAndAPlaceholderIsNoValue) {
  choosePlatformWithDefault("locales/");
  Host host(NewTranslationsPathInputScreen());
  EXPECT_EQ(host.screen->input().Value(), "locales/");
  EXPECT_EQ(host.ViewLines()[3], "  >> locales/");
  // Empties the field, so the path now on screen is only the placeholder.
  host.model.Update(Key("ctrl+u"));
  EXPECT_EQ(host.ViewLines()[3], "  >> locales/") << "the placeholder shows the same path";
  // Enter looks at the value and not at what is drawn, so it is refused although the line looks
  // the same.
  EXPECT_FALSE(host.model.Update(Key("enter")));
  EXPECT_EQ(host.screen->error(), "Translations Path is required!");
}

TEST(TranslationsPathInputTest, AnEmptyDefaultGivesAnEmptyFieldWithoutPlaceholder) {
  choosePlatformWithDefault("");
  Host host(NewTranslationsPathInputScreen());
  EXPECT_EQ(host.screen->input().Value(), "");
  EXPECT_EQ(host.ViewLines()[3], "  >>");
}

TEST(TranslationsPathInputTest, EnterStoresThePathAndStartsTheGenerationWithTheWidth) {
  choosePlatformWithDefault("locales/");
  Host host(NewTranslationsPathInputScreen());
  host.model.Update(Size(60, 20));
  // Removes the trailing slash, so the stored path differs from the default and must have come
  // from the field.
  host.model.Update(Key("backspace"));
  EXPECT_EQ(host.model.Update(Key("enter")).kind(), Cmd::Kind::Run);
  auto* generate = host.Current<GenerateConfScreen>();
  ASSERT_NE(generate, nullptr);
  // 60 - 4 = 56: the width stored in the model reached the next screen's constructor.
  EXPECT_EQ(generate->barWidth(), 56);
  auto record = conf::Instance();
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)->TranslationsPath, "locales");
  // Storing the path must leave the values of earlier steps in the record untouched.
  EXPECT_EQ((*record)->ApiKey, "key");
}

}  // namespace
}  // namespace vexlat::tui::screens
