#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "internal/core/service/pull_guard.hpp"
#include "internal/term/printable.hpp"
#include "internal/term/width.hpp"
#include "internal/tui/screens/done.hpp"
#include "internal/tui/screens/error.hpp"
#include "internal/tui/screens/steps.hpp"
#include "tests/support/screen_test_support.hpp"

namespace vexlat::tui::screens {
namespace {

using testsupport::Host;
using testsupport::Key;
using testsupport::Lines;
using testsupport::Size;

TEST(ClosingScreensTest, EnterAndTheQuitKeysQuitEveryOtherKeyDoesNothing) {
  struct Case {
    const char* key;
    bool quits;
  };
  const Case cases[] = {{"enter", true}, {"q", true},     {"esc", true}, {"ctrl+c", true}, {"Q", false},
                        {"alt+q", false}, {"[q]", false}, {"x", false},  {"up", false},    {"alt+enter", false}};
  for (const auto& c : cases) {
    Host done(NewDoneScreen());
    Host error(NewErrorScreen("boom"));
    EXPECT_EQ(done.model.Update(Key(c.key)).IsQuit(), c.quits) << c.key;
    EXPECT_EQ(error.model.Update(Key(c.key)).IsQuit(), c.quits) << c.key;
    EXPECT_TRUE(done.StillCurrent());
    EXPECT_TRUE(error.StillCurrent());
    // A run that ends on the error screen reports the failure it shows.
    EXPECT_EQ(done.model.ExitStatus(), 0);
    EXPECT_EQ(error.model.ExitStatus(), 1);
  }
}

TEST(ClosingScreensTest, StartNoWorkStoreSizesAndIgnoreForeignResults) {
  Host host(NewErrorScreen("boom"));
  EXPECT_FALSE(host.model.Init());
  EXPECT_FALSE(host.model.Update(Size(80, 24)));
  EXPECT_EQ(host.model.Width, 80);
  EXPECT_EQ(host.model.Height, 24);
  const auto before = host.model.View();
  EXPECT_FALSE(host.model.Update(Msg{model::pullMsg{Error{"late"}}}));
  EXPECT_FALSE(host.model.Update(Msg{model::versionCheckMsg{}}));
  EXPECT_EQ(host.model.View(), before);
}

TEST(ClosingScreensTest, DoneViewShowsTheTextThenTheHint) {
  Host host(NewDoneScreen());
  host.screen->SetDoneText("Translations pulled successfully ✅");
  EXPECT_EQ(host.ViewLines(),
            (std::vector<std::string>{"", "  Translations pulled successfully ✅", "", "  Press Enter or q to exit", ""}));

  Host unset(NewDoneScreen());
  EXPECT_EQ(unset.ViewLines(), (std::vector<std::string>{"", "", "", "  Press Enter or q to exit", ""}));
}

TEST(ClosingScreensTest, ErrorViewPutsTheSignRightAfterTheLastLine) {
  struct Case {
    std::string message;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Unexpected status code: 500",
       {"", "  Unexpected status code: 500⛔", "", "  Press Enter or q to exit", ""}},
      // Every line of the message is styled and filled to the widest one.
      {"first line\nsecond", {"", "  first line", "  second    ⛔", "", "  Press Enter or q to exit", ""}},
      {"", {"", "  ⛔", "", "  Press Enter or q to exit", ""}},
      // Quoted bytes of the service are shown, not obeyed; a line ends at "\n", "\r\n" or a bare "\r".
      {"last read: '\x1b]0;t\x07'\r\nx\xC2\x9B\ry",
       {"", "  last read: '\\x1b]0;t\\x07'", "  x\\xc2\\x9b", "  y" + std::string(24, ' ') + "⛔", "",
        "  Press Enter or q to exit", ""}},
  };
  for (const auto& c : cases) {
    Host host(NewErrorScreen(c.message));
    EXPECT_EQ(host.ViewLines(), c.lines) << c.message;
  }
}

// Once the width is known the text is wrapped inside the frame's columns, so
// that nothing is cut at the terminal's edge; the sign stays after the last character.
TEST(ClosingScreensTest, ErrorViewWrapsItsTextToTheWidth) {
  struct Case {
    const char* label;
    std::string message;
    int width;
    std::vector<std::string> lines;
  };
  const std::string hint = "  Press Enter or q to exit";
  const Case cases[] = {
      {"status_code", "Unauthorized status code: 401", 30,
       {"", "  Unauthorized status code:", "  401⛔", "", hint, ""}},
      {"library_text", "SSL certificate problem: unable to get local issuer certificate", 30,
       {"", "  SSL certificate problem:", "  unable to get local issuer", "  certificate⛔", "", hint, ""}},
      {"long_file_name", "open locales/a-very-long-file-name.json: denied", 20,
       {"", "  open", "  locales/a-very-l", "  ong-file-name.js", "  on: denied⛔", "", hint, ""}},
      // Each line on its own: the sign follows the last character, no filling.
      {"several_lines", "first line\nsecond", 80, {"", "  first line", "  second⛔", "", hint, ""}},
      {"fits", "Unexpected status code: 500", 80, {"", "  Unexpected status code: 500⛔", "", hint, ""}},
      {"empty", "", 30, {"", "  ⛔", "", hint, ""}},
  };
  for (const auto& c : cases) {
    Host host(NewErrorScreen(c.message));
    host.model.Update(Size(c.width, 10));
    const auto lines = host.ViewLines();
    EXPECT_EQ(lines, c.lines) << c.label;
    for (const auto& line : lines) {
      if (line == hint) continue;  // the foot line is the terminal's to cut
      EXPECT_LE(term::StringWidth(line), c.width) << c.label << ": " << line;
    }
  }
}

// A name's line breaks arrive escaped in the core's notation, which the screen's
// own escaping leaves as it is: the refusal stays one line, its parts in order.
TEST(ClosingScreensTest, ARefusedNameCannotAddOrReorderLines) {
  for (const char* name : {"../a\nb", "../a\r\nb", "../a\xC2\x85" "b", "../a\xE2\x80\xA8" "b\xE2\x80\xA9"}) {
    const auto refusal = service::GuardPullTarget("locales/", {}, {"fr", "French", false}, name);
    ASSERT_FALSE(refusal) << name;
    const std::string& text = refusal.error().text;
    EXPECT_EQ(term::Printable(text, term::LineBreaks::Keep), text) << text;
    Host host(NewErrorScreen(text));
    const auto lines = host.ViewLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return !line.empty(); }), 2)
        << text;
  }
}

}  // namespace
}  // namespace vexlat::tui::screens
