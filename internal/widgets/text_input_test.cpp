/*
 * Drives the text field with key and blink messages and compares its value, cursor and exact
 * rendered output, escape sequences included. A table covers single editing keys, and separate
 * tests cover limits, styles, masking, scrolling and blinking. Tests that send keys call Focus
 * first, since an unfocused field ignores them. Blink timers are fired by hand through fire, so no
 * test waits for real time.
 */
#include "internal/widgets/text_input.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <random>
#include <variant>
#include <vector>

#include "internal/term/width.hpp"
#include "tests/support/print_case.hpp"

namespace widgets {
namespace {

using vexlat::testsupport::PrintTo;

using Msg = std::variant<term::KeyMsg, term::WindowSizeMsg, BlinkMsg>;
using term::ColorProfile;

Msg key(std::string name) { return Msg{term::KeyMsg{std::move(name)}}; }

// The message a timer command yields when it fires: the blink ignores the time,
// so any fixed point will do.
BlinkMsg fire(const term::Cmd<Msg>& cmd) {
  EXPECT_EQ(cmd.kind(), term::Cmd<Msg>::Kind::Timer);
  EXPECT_EQ(cmd.after(), TextInput::kBlinkInterval);
  // std::get throws if the timer yields another kind of message, which also fails the test.
  return std::get<BlinkMsg>(cmd.onTimer()(term::WallClock::time_point{}));
}

// One row: the start value and cursor, the keys pressed in order, and the value and cursor
// expected afterwards. Both cursors count grapheme clusters, so they can be smaller than the byte
// length.
struct EditCase {
  const char* label;
  std::string value;
  int position;
  std::vector<std::string> keys;
  std::string after;
  int cursor;
  // Comes last with a default, so rows without a limit can leave it out.
  int limit = 0;
};

class Editing : public ::testing::TestWithParam<EditCase> {};

TEST_P(Editing, Keys) {
  const auto& c = GetParam();
  TextInput input;
  // Set before the value, so a start value is subject to the limit too.
  input.SetCharLimit(c.limit);
  input.SetValue(c.value);
  // Has to follow SetValue, which puts the cursor at the end.
  input.SetPosition(c.position);
  (void)input.Focus<Msg>();
  for (const auto& k : c.keys) (void)input.Update(key(k));
  EXPECT_EQ(input.Value(), c.after);
  EXPECT_EQ(input.Position(), c.cursor);
}

// In "paste" the outer brackets are removed and CR, LF, tab and ESC dropped, while the "[A" after
// ESC stays as text: "abc[Ad", 6 characters. In "backspace_whole_emoji" the heart and its
// variation selector form one cluster, so the start position is 2 and one backspace removes both.
// "limit_counts_characters" pastes three characters of three bytes each and keeps two, six bytes.
INSTANTIATE_TEST_SUITE_P(
    Keys, Editing,
    ::testing::Values(
        EditCase{"type", "", 0, {"a", "b", " ", "C"}, "ab C", 4},
        EditCase{"type_utf8", "", 0, {"\xC3\xA9", "\xE6\x97\xA5"}, "\xC3\xA9\xE6\x97\xA5", 2},
        EditCase{"backspace", "hello", 5, {"backspace"}, "hell", 4},
        EditCase{"ctrl_h", "hello", 5, {"ctrl+h"}, "hell", 4},
        EditCase{"backspace_at_start", "hello", 0, {"backspace"}, "hello", 0},
        EditCase{"backspace_whole_emoji", "a\xE2\x9D\xA4\xEF\xB8\x8F", 2, {"backspace"}, "a", 1},
        EditCase{"delete", "hello", 0, {"delete"}, "ello", 0},
        EditCase{"delete_at_end", "hello", 5, {"delete"}, "hello", 5},
        EditCase{"left_insert", "hello", 5, {"left", "left", "X"}, "helXlo", 4},
        EditCase{"ctrl_b_ctrl_f", "hello", 5, {"ctrl+b", "ctrl+b", "ctrl+f", "X"}, "hellXo", 5},
        EditCase{"right_at_end", "ab", 2, {"right", "X"}, "abX", 3},
        EditCase{"home", "hello", 2, {"home", "X"}, "Xhello", 1},
        EditCase{"ctrl_a", "hello", 2, {"ctrl+a", "X"}, "Xhello", 1},
        EditCase{"end", "hello", 2, {"end", "!"}, "hello!", 6},
        EditCase{"ctrl_e", "hello", 2, {"ctrl+e", "!"}, "hello!", 6},
        EditCase{"ctrl_k", "hello", 2, {"ctrl+k"}, "he", 2},
        EditCase{"ctrl_u", "hello", 2, {"ctrl+u"}, "llo", 0},
        EditCase{"ctrl_w", "foo bar baz", 11, {"ctrl+w"}, "foo bar ", 8},
        EditCase{"ctrl_w_trailing_spaces", "foo bar  ", 9, {"ctrl+w"}, "foo ", 4},
        EditCase{"alt_backspace", "foo bar", 7, {"alt+backspace"}, "foo ", 4},
        EditCase{"alt_d", "foo bar", 0, {"alt+d"}, " bar", 0},
        EditCase{"alt_left", "foo bar", 7, {"alt+left", "X"}, "foo Xbar", 5},
        EditCase{"alt_b", "foo bar", 7, {"alt+b", "alt+b", "X"}, "Xfoo bar", 1},
        EditCase{"ctrl_left", "foo bar", 7, {"ctrl+left", "X"}, "foo Xbar", 5},
        EditCase{"alt_right", "foo bar", 0, {"alt+right", "X"}, "fooX bar", 4},
        EditCase{"alt_f", "foo bar", 3, {"alt+f", "X"}, "foo barX", 8},
        EditCase{"paste", "", 0, {"[a\r\nb\tc\x1b[Ad]"}, "abc[Ad", 6},
        EditCase{"paste_in_middle", "ad", 1, {"[bc]"}, "abcd", 3},
        EditCase{"paste_drops_c1_and_invalid_bytes", "", 0, {"[a\xC2\x9B" "b\x9B" "c\xC0\x80]"}, "abc", 3},
        EditCase{"paste_cut_at_limit", "abc", 3, {"[defgh]"}, "abcde", 5, 5},
        EditCase{"typing_stops_at_limit", "", 0, {"a", "b", "c", "d"}, "abc", 3, 3},
        EditCase{"limit_counts_characters", "", 0, {"[\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E]"}, "\xE6\x97\xA5\xE6\x9C\xAC", 2, 2},
        EditCase{"not_editing_keys", "ab", 1, {"up", "enter", "alt+q", "ctrl+c", "esc", "tab", "f1"}, "ab", 1},
        EditCase{"combining_mark_joins", "e", 1, {"\xCC\x81"}, "e\xCC\x81", 1}),
    vexlat::testsupport::CaseLabel{});

TEST(TextInput, SetValueIsCutAtTheLimitInCharacters) {
  TextInput input;
  input.SetCharLimit(3);
  // Five characters of three bytes each; the limit of 3 keeps the first nine bytes.
  input.SetValue("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xA7\xE3\x81\x99");
  EXPECT_EQ(input.Value(), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
  EXPECT_EQ(input.Position(), 3);
  // Lowering the limit cuts the value already stored, not just later input.
  input.SetCharLimit(2);
  EXPECT_EQ(input.Value(), "\xE6\x97\xA5\xE6\x9C\xAC");
  // Three bytes against a limit of 2: both letters fit because the newline is dropped before
  // counting.
  input.SetValue("a\nb");
  EXPECT_EQ(input.Value(), "ab");
}

// A paste far past the limit (as a stray paste start that swallowed a flood
// of input delivers it) fills the room left and no more, in the same one key.
TEST(TextInput, HugePasteIsCutToTheRoomLeft) {
  TextInput input;
  input.SetCharLimit(100);
  // Two of the 100 places are taken, which leaves room for 98.
  input.SetValue("ab");
  (void)input.Focus<Msg>();
  std::string flood;
  // Each round adds five bytes but only three characters, é, "[" and "A", since ESC is dropped.
  // The whole flood is 327,680 bytes.
  for (int i = 0; i < (1 << 16); ++i) flood += "\xC3\xA9\x1b[A";  // é and an arrow key's bytes
  (void)input.Update(key("[" + flood + "]"));
  EXPECT_EQ(term::SplitClusters(input.Value()).size(), 100u);
  // Eight bytes: "ab", é in two, "[A", and the next é in two.
  EXPECT_EQ(input.Value().substr(0, 8), "ab\xC3\xA9[A\xC3\xA9");
  EXPECT_EQ(input.Position(), 100);
  (void)input.Update(key("[" + flood + "]"));  // full: nothing more goes in
  EXPECT_EQ(term::SplitClusters(input.Value()).size(), 100u);
}

TEST(TextInput, UnfocusedIgnoresKeys) {
  TextInput input;
  auto cmd = input.Update(key("a"));
  // An empty command means that no blink timer was started either.
  EXPECT_FALSE(cmd);
  EXPECT_EQ(input.Value(), "");
}

TEST(TextInput, ViewDrawsTheCursorInReverseVideo) {
  TextInput input;
  input.SetValue("ab");
  EXPECT_EQ(input.View(ColorProfile::TrueColor), "> ab");  // not focused: no cursor
  (void)input.Focus<Msg>();
  // The cursor stands after the last character, so a reversed space is drawn for it.
  EXPECT_EQ(input.View(ColorProfile::TrueColor), "> ab\x1b[7m \x1b[0m");
  (void)input.Update(key("left"));
  // Now the cursor covers "b" itself and the end cell is gone.
  EXPECT_EQ(input.View(ColorProfile::TrueColor), "> a\x1b[7mb\x1b[0m");
  // The style given here has no reverse video; View adds it, so 7 appears beside the colour in the
  // next check.
  input.SetCursorStyle(term::Style().Foreground("#ff0000"));
  input.SetPrompt(">> ");
  EXPECT_EQ(input.View(ColorProfile::TrueColor), ">> a\x1b[7;38;2;255;0;0mb\x1b[0m");
  // Without colours (NO_COLOR) the cursor keeps its reverse video.
  EXPECT_EQ(input.View(ColorProfile::Monochrome), ">> a\x1b[7mb\x1b[0m");
}

TEST(TextInput, PlaceholderInItsStyleWithTheCursorOnItsFirstCharacter) {
  TextInput input;
  input.SetPlaceholder("API key....");
  input.SetPlaceholderStyle(term::Style().Faint());
  // Without focus the placeholder is a single faint run; with focus it splits into the cursor cell
  // and the rest.
  EXPECT_EQ(input.View(ColorProfile::Ansi16), "> \x1b[2mAPI key....\x1b[0m");
  (void)input.Focus<Msg>();
  EXPECT_EQ(input.View(ColorProfile::Ansi16), "> \x1b[7mA\x1b[0m\x1b[2mPI key....\x1b[0m");
  input.SetWidth(4);
  // Width 4 cuts the placeholder to "API ", cursor cell included.
  EXPECT_EQ(input.View(ColorProfile::Ansi16), "> \x1b[7mA\x1b[0m\x1b[2mPI \x1b[0m");
  input.SetValue("x");
  // A value replaces the placeholder, and the last space is the cursor's cell, drawn here without
  // escapes.
  EXPECT_EQ(input.View(ColorProfile::NoColor), "> x ");
}

TEST(TextInput, PasswordShowsOneMaskPerCharacter) {
  TextInput input;
  input.SetEchoMode(EchoMode::Password);
  // Six characters in seven bytes, so six masks are expected, followed by the cursor's cell.
  input.SetValue("s3cr\xC3\xA9t");
  (void)input.Focus<Msg>();
  EXPECT_EQ(input.View(ColorProfile::NoColor), "> \xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2 ");
  input.SetEchoCharacter("*");
  EXPECT_EQ(input.View(ColorProfile::NoColor), "> ****** ");
  EXPECT_EQ(input.Value(), "s3cr\xC3\xA9t");
  // Word keys do not reveal where the words are.
  input.SetValue("foo bar");
  (void)input.Update(key("ctrl+w"));
  // In Normal mode the same key would leave "foo ".
  EXPECT_EQ(input.Value(), "");
}

TEST(TextInput, ScrollsToKeepTheCursorVisible) {
  TextInput input;
  input.SetWidth(5);
  (void)input.Focus<Msg>();
  (void)input.Update(key("[abcdefghij]"));
  // The cursor is at 10 and its cell takes one of the five columns, leaving four for letters.
  EXPECT_EQ(input.View(ColorProfile::NoColor), "> ghij ");
  (void)input.Update(key("home"));
  // The cursor sits on "a", so no end cell is needed and five letters fit.
  EXPECT_EQ(input.View(ColorProfile::NoColor), "> abcde");
  for (int i = 0; i < 6; ++i) (void)input.Update(key("right"));
  // The cursor is on "g" at index 6, and the window moved just far enough to show it in the last
  // column.
  EXPECT_EQ(input.View(ColorProfile::NoColor), "> cdefg");
  (void)input.Update(key("ctrl+k"));  // the tail is gone: scroll back to fill the width
  EXPECT_EQ(input.Value(), "abcdef");
  // Four letters and the end cell fill exactly five columns, so the window still starts at "c".
  EXPECT_EQ(input.View(ColorProfile::NoColor), "> cdef ");
}

TEST(TextInput, ScrollingCountsColumns) {
  TextInput input;
  input.SetWidth(4);
  (void)input.Focus<Msg>();
  (void)input.Update(key("[\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E]"));
  // Each character is two columns wide. Two of them and the cursor's cell would need 5, so only
  // one is shown and one column of the four stays unused.
  EXPECT_EQ(input.View(ColorProfile::NoColor), "> \xE8\xAA\x9E ");
}

// Whatever the keys, the value part never takes more than the width and the cursor stays on screen.
TEST(TextInput, RandomEditingKeepsWidthAndCursor) {
  // Mixes one-column and two-column characters, an emoji with a variation selector, deletions,
  // jumps and a paste, so the window has to move both ways.
  const std::vector<std::string> keys = {"a", "b", " ", "\xE6\x97\xA5", "\xE2\x9D\xA4\xEF\xB8\x8F", "backspace",
                                         "delete", "left", "right", "home", "end", "ctrl+w", "alt+f", "alt+b",
                                         "ctrl+k", "ctrl+u", "[xyz uvw]"};
  // The fixed seed gives the same key sequence on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int width : {1, 2, 3, 8}) {
    TextInput input;
    // With no prompt, the measured view is the value part alone.
    input.SetPrompt("");
    input.SetWidth(width);
    (void)input.Focus<Msg>();
    for (int i = 0; i < 400; ++i) {
      (void)input.Update(key(keys[random() % keys.size()]));
      std::string view = input.View(ColorProfile::Ansi16);
      // At width 1 a two-column character under the cursor is still drawn whole, hence the floor
      // of 2.
      EXPECT_LE(term::StringWidth(view), std::max(width, 2)) << view;
      // Each key press makes the cursor visible again, so its reverse video must be in the view.
      EXPECT_NE(view.find("\x1b[7m"), std::string::npos) << view;
    }
  }
}

TEST(TextInput, BlinkTogglesAndStaleTicksAreIgnored) {
  TextInput input;
  // Focus starts generation 1; the tick it yields is the only one accepted until the next restart.
  BlinkMsg first = fire(input.Focus<Msg>());
  EXPECT_EQ(first.id, input.Id());
  EXPECT_TRUE(input.CursorVisible());

  // Accepting the tick hides the cursor and starts generation 2, which makes the first tick stale.
  BlinkMsg second = fire(input.Update(Msg{first}));
  EXPECT_FALSE(input.CursorVisible());
  // The hidden cursor still takes its cell: the prompt's own space, then one more.
  EXPECT_EQ(input.View(ColorProfile::TrueColor), ">  ");

  // A stale tick and another input's tick change nothing and start no timer.
  EXPECT_FALSE(input.Update(Msg{first}));
  // The generation is the current one, so only the id can cause the refusal.
  EXPECT_FALSE(input.Update(Msg{BlinkMsg{input.Id() + 1, second.generation}}));
  EXPECT_FALSE(input.CursorVisible());

  // A key press shows the cursor and restarts the blink: the pending tick is stale.
  BlinkMsg afterKey = fire(input.Update(key("x")));
  EXPECT_TRUE(input.CursorVisible());
  // The key press moved on to generation 3, and this tick carries 2.
  EXPECT_FALSE(input.Update(Msg{second}));
  EXPECT_TRUE(input.CursorVisible());
  (void)input.Update(Msg{afterKey});
  EXPECT_FALSE(input.CursorVisible());

  input.Blur();
  // Accepting afterKey made its generation plus one the current one, so id and generation both
  // match and only the lost focus stops the tick.
  EXPECT_FALSE(input.Update(Msg{BlinkMsg{input.Id(), afterKey.generation + 1}}));
}

TEST(TextInput, EveryInputHasItsOwnId) {
  TextInput a, b;
  // Update tells its own blink ticks from another field's by this id, so two fields sharing one
  // could toggle each other's cursor.
  EXPECT_NE(a.Id(), b.Id());
}

}  // namespace
}  // namespace widgets
