/*
 * Feeds console records through ConsoleInputTranslator and then the runtime's InputParser, and
 * compares the key names that come out. Most cases sit in one table and are written as lists of
 * reads, because the split into reads decides whether characters count as typed or pasted. The
 * tests after the table look at the translator's own result, where the resize flag and the paste
 * markers can be seen directly.
 */
#include "internal/term/console_input.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "internal/term/input_parser.hpp"
#include "tests/support/print_case.hpp"

namespace term {
namespace {

using vexlat::testsupport::PrintTo;

using Records = std::vector<ConsoleRecord>;

// The values follow the field order of ConsoleRecord: kind, keyDown, repeat, virtualKey, unit,
// modifiers. A field added in between would shift them.
ConsoleRecord down(std::uint16_t key, char16_t unit = 0, std::uint32_t modifiers = 0) {
  return ConsoleRecord{ConsoleRecord::Kind::Key, true, 1, key, unit, modifiers};
}
ConsoleRecord up(std::uint16_t key, char16_t unit = 0, std::uint32_t modifiers = 0) {
  return ConsoleRecord{ConsoleRecord::Kind::Key, false, 1, key, unit, modifiers};
}
// A character as a paste or an input method sends it: no virtual key of its own.
ConsoleRecord typed(char16_t unit) { return down(0, unit); }
// A key press and its release, as a console reports typing.
Records press(std::uint16_t key, char16_t unit = 0, std::uint32_t modifiers = 0) {
  // The release carries the same character as the press, so a translation that also read releases
  // would double the key and fail the cases.
  return {down(key, unit, modifiers), up(key, unit, modifiers)};
}
// Puts several parts into one read. The grouping matters: "q" and "w" in separate reads are two
// keys, while two letters joined into one read come out as a single paste.
Records join(std::initializer_list<Records> parts) {
  Records out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

constexpr std::uint32_t kCtrl = kConsoleLeftCtrl;
constexpr std::uint32_t kAlt = kConsoleLeftAlt;
// AltGr as the console reports it, right Alt together with left Ctrl.
constexpr std::uint32_t kAltGr = kConsoleRightAlt | kConsoleLeftCtrl;

// Each inner list is one read; the keys are what the runtime's parser makes of
// the translation, a lone ESC included once its pause has passed.
std::vector<std::string> keysOf(const std::vector<Records>& reads) {
  // One translator and one parser serve all the reads of a case, so a surrogate half left over
  // from the first read is still there for the second.
  ConsoleInputTranslator translator;
  InputParser parser;
  std::vector<std::string> out;
  auto add = [&](const std::vector<KeyMsg>& keys) {
    for (const auto& key : keys) out.push_back(key.name);
  };
  for (const auto& read : reads) add(parser.Feed(translator.Translate(read).bytes));
  // The parser cannot tell a lone ESC from the start of a sequence until the pause is over, so
  // without this call the escape cases would end with no key.
  add(parser.Flush(InputParser::kEscTimeout));
  return out;
}

// Each element of `reads` goes to one Translate call. In `keys` a paste is a single name in
// brackets, such as "[qx]", which sets it apart from the same letters typed.
struct Case {
  const char* label;
  std::vector<Records> reads;
  std::vector<std::string> keys;
};

class ConsoleKeyTable : public ::testing::TestWithParam<Case> {};

TEST_P(ConsoleKeyTable, GivesTheKeysATerminalWould) { EXPECT_EQ(keysOf(GetParam().reads), GetParam().keys); }

// Some rows hinge on how pieces are counted. A held "j" is one record with repeat 3 and stays
// three keys, because repeats are not text. A high surrogate followed by "a" gives U+FFFD and "a",
// two text pieces and so a paste, while a joined pair is one piece and alone stays a typed key. In
// the numeric pad row the presses carry no character and give nothing; the "ñ" comes from the
// release of Alt.
INSTANTIATE_TEST_SUITE_P(
    Keys, ConsoleKeyTable,
    ::testing::Values(
        // Named keys come as virtual keys without a character (so under wine, whose
        // console ignores virtual-terminal input).
        Case{"up", {press(vk::kUp)}, {"up"}},
        Case{"arrows_in_one_read", {join({press(vk::kDown), press(vk::kLeft), press(vk::kRight)})},
             {"down", "left", "right"}},
        Case{"ctrl_up", {press(vk::kUp, 0, kCtrl)}, {"ctrl+up"}},
        Case{"shift_right", {press(vk::kRight, 0, kConsoleShift)}, {"shift+right"}},
        Case{"home_end", {join({press(vk::kHome), press(vk::kEnd)})}, {"home", "end"}},
        Case{"page_keys", {join({press(vk::kPrior), press(vk::kNext)})}, {"pgup", "pgdown"}},
        Case{"insert_delete", {join({press(vk::kInsert), press(vk::kDelete)})}, {"insert", "delete"}},
        Case{"function_keys", {join({press(vk::kF1), press(vk::kF12, 0, kAlt)})}, {"f1", "alt+f12"}},
        Case{"escape_without_character", {press(vk::kEscape)}, {"esc"}},
        Case{"escape_with_character", {press(vk::kEscape, 0x1b)}, {"esc"}},
        Case{"enter", {press(vk::kReturn, '\r')}, {"enter"}},
        Case{"backspace", {press(vk::kBack, 0x08)}, {"backspace"}},
        Case{"ctrl_backspace", {press(vk::kBack, 0x7f, kCtrl)}, {"ctrl+h"}},
        Case{"tab", {press(vk::kTab, '\t')}, {"tab"}},
        Case{"shift_tab", {press(vk::kTab, '\t', kConsoleShift)}, {"shift+tab"}},
        // With processed input off, Ctrl+C is a key like any other.
        Case{"ctrl_c", {press('C', 0x03, kCtrl)}, {"ctrl+c"}},
        Case{"ctrl_c_without_character", {press('C', 0, kConsoleRightCtrl)}, {"ctrl+c"}},
        Case{"ctrl_space", {press(vk::kSpace, 0, kCtrl)}, {"ctrl+@"}},
        Case{"alt_letter", {press('Q', 'q', kAlt)}, {"alt+q"}},
        Case{"altgr_types_its_character", {press('Q', '@', kAltGr)}, {"@"}},
        Case{"letter", {press('Q', 'q')}, {"q"}},
        Case{"shifted_letter", {press('Q', 'Q', kConsoleShift)}, {"Q"}},
        Case{"letters_typed_one_per_read", {press('Q', 'q'), press('W', 'w')}, {"q", "w"}},
        Case{"held_key_repeats_as_typing", {{ConsoleRecord{ConsoleRecord::Kind::Key, true, 3, 'J', 'j', 0}}},
             {"j", "j", "j"}},
        Case{"modifier_alone", {join({press(0x10, 0, kConsoleShift), press(0x11, 0, kCtrl)})}, {}},
        Case{"key_releases_only", {{up('Q', 'q'), up(vk::kUp)}}, {}},
        // Text: UTF-16 to UTF-8, surrogate pairs joined, also across reads.
        Case{"accented", {{typed(u'é')}}, {"é"}},
        Case{"surrogate_pair", {{typed(0xD83D), typed(0xDE00)}}, {"😀"}},
        Case{"surrogate_pair_across_reads", {{typed(0xD83D)}, {typed(0xDE00)}}, {"😀"}},
        Case{"lone_low_surrogate", {{typed(0xDE00)}}, {"\xEF\xBF\xBD"}},
        Case{"high_surrogate_then_letter", {{typed(0xD83D), typed('a')}}, {"[\xEF\xBF\xBD" "a]"}},
        Case{"alt_numpad_character", {join({{down(vk::kMenu, 0, kAlt)}, press(0x61, 0, kAlt), {up(vk::kMenu, u'ñ')}})}, {"ñ"}},
        // Several characters in one read are a paste: a pasted "q" must not quit.
        Case{"pasted_text", {join({press('Q', 'q'), press('X', 'x')})}, {"[qx]"}},
        Case{"pasted_lines", {{typed('a'), down(vk::kReturn, '\r'), typed('q')}}, {"[a\rq]"}},
        Case{"pasted_pair_counts_once", {{typed(0xD83D), typed(0xDE00), typed('q')}}, {"[😀q]"}},
        Case{"paste_then_arrow", {join({{typed('a'), typed('b')}, press(vk::kUp)})}, {"[ab]", "up"}},
        Case{"arrow_between_letters", {join({{typed('q')}, press(vk::kUp), {typed('x')}})}, {"q", "up", "x"}}),
    vexlat::testsupport::CaseLabel{});

TEST(ConsoleInputTest, BufferSizeEventsAskForTheSizeAndGiveNoBytes) {
  ConsoleInputTranslator translator;
  // The second record is of a kind that the translator ignores, so it must neither add bytes nor
  // clear the flag set by the first.
  const Records records = {ConsoleRecord{ConsoleRecord::Kind::Resize}, ConsoleRecord{ConsoleRecord::Kind::Other}};
  ConsoleInput input = translator.Translate(records);
  EXPECT_TRUE(input.resized);
  EXPECT_EQ(input.bytes, "");

  // Uses the same translator again, to show that the flag belongs to one call's result and does
  // not stick.
  input = translator.Translate(press('Q', 'q'));
  EXPECT_FALSE(input.resized) << "only a buffer-size event asks for the size";
  EXPECT_EQ(input.bytes, "q");
}

TEST(ConsoleInputTest, APasteIsSentBetweenBracketedPasteMarkers) {
  ConsoleInputTranslator translator;
  // "q" and Enter are two text pieces and form the run; the releases between them give no piece
  // and so do not break it. Up is not text: it ends the run and follows the closing marker as a
  // plain sequence.
  EXPECT_EQ(translator.Translate(join({press('Q', 'q'), press(vk::kReturn, '\r'), press(vk::kUp)})).bytes,
            "\x1b[200~q\r\x1b[201~\x1b[A");
}

}  // namespace
}  // namespace term
