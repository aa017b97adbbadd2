/*
 * Checks InputParser in two ways. Tables pair input bytes with the exact key names expected, fed
 * whole and then byte by byte, with one flush at the end, so that every boundary between bytes is
 * also tried as a read boundary. Single tests and a table of timed steps drive Feed and Flush by
 * hand to check timeouts, the paste limits and what stays held. No test sleeps: time is just the
 * value passed to Flush.
 */
#include "internal/term/input_parser.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "tests/support/print_case.hpp"

namespace term {
namespace {

using vexlat::testsupport::PrintTo;

using namespace std::chrono_literals;

std::vector<std::string> names(const std::vector<KeyMsg>& keys) {
  std::vector<std::string> out;
  for (const auto& k : keys) out.push_back(k.name);
  return out;
}

// Feeds every chunk as one read, then lets the ESC timeout pass.
std::vector<std::string> decode(const std::vector<std::string>& chunks) {
  InputParser parser;
  std::vector<std::string> out;
  for (const auto& chunk : chunks) {
    auto keys = names(parser.Feed(chunk));
    out.insert(out.end(), keys.begin(), keys.end());
  }
  // Without this a lone ESC at the end would stay held and be missing from the result. An open
  // paste is not ended here, as it needs the longer kPasteTimeout.
  auto rest = names(parser.Flush(InputParser::kEscTimeout));
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

struct Case {
  const char* label;
  // A std::string, as the bytes may include NUL: "ctrl_at" builds its one zero byte with an
  // explicit length, since a plain literal would end before it.
  std::string bytes;
  std::vector<std::string> keys;
};

class KeyTable : public ::testing::TestWithParam<Case> {};

TEST_P(KeyTable, DecodesInOneRead) { EXPECT_EQ(decode({GetParam().bytes}), GetParam().keys); }

TEST_P(KeyTable, DecodesByteByByte) {
  std::vector<std::string> chunks;
  for (char c : GetParam().bytes) chunks.emplace_back(1, c);
  // A lone ESC at a read boundary waits for the timeout, which this feeding never lets pass.
  EXPECT_EQ(decode(chunks), GetParam().keys);
}

// For "ctrl_up" the parameters "1;5" split into 1 and 5; 5 - 1 leaves the ctrl bit, and 'A' is
// "up". In "alt_up_esc" the outer ESC adds alt to a sequence decoded on its own.
// "paste_with_escapes" shows that an arrow sequence inside a paste stays text.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    ::testing::Values(
        Case{"enter", "\r", {"enter"}}, Case{"tab", "\t", {"tab"}}, Case{"backspace", "\x7f", {"backspace"}},
        Case{"ctrl_h", "\x08", {"ctrl+h"}}, Case{"ctrl_a", "\x01", {"ctrl+a"}}, Case{"ctrl_c", "\x03", {"ctrl+c"}},
        Case{"ctrl_z", "\x1a", {"ctrl+z"}}, Case{"ctrl_at", std::string("\0", 1), {"ctrl+@"}},
        Case{"space", " ", {" "}}, Case{"letters", "qQ", {"q", "Q"}},
        Case{"utf8", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}},
        Case{"up_csi", "\x1b[A", {"up"}}, Case{"down_csi", "\x1b[B", {"down"}},
        Case{"right_csi", "\x1b[C", {"right"}}, Case{"left_csi", "\x1b[D", {"left"}},
        Case{"up_ss3", "\x1bOA", {"up"}}, Case{"down_ss3", "\x1bOB", {"down"}},
        Case{"right_ss3", "\x1bOC", {"right"}}, Case{"left_ss3", "\x1bOD", {"left"}},
        Case{"home_csi", "\x1b[H", {"home"}}, Case{"end_csi", "\x1b[F", {"end"}},
        Case{"home_ss3", "\x1bOH", {"home"}}, Case{"end_ss3", "\x1bOF", {"end"}},
        Case{"home_vt", "\x1b[1~", {"home"}}, Case{"end_vt", "\x1b[4~", {"end"}},
        Case{"home_rxvt", "\x1b[7~", {"home"}}, Case{"end_rxvt", "\x1b[8~", {"end"}},
        Case{"insert", "\x1b[2~", {"insert"}}, Case{"delete", "\x1b[3~", {"delete"}},
        Case{"pgup", "\x1b[5~", {"pgup"}}, Case{"pgdown", "\x1b[6~", {"pgdown"}},
        Case{"shift_tab", "\x1b[Z", {"shift+tab"}}, Case{"f1_ss3", "\x1bOP", {"f1"}},
        Case{"f4_ss3", "\x1bOS", {"f4"}}, Case{"f1_vt", "\x1b[11~", {"f1"}}, Case{"f5", "\x1b[15~", {"f5"}},
        Case{"f6", "\x1b[17~", {"f6"}}, Case{"f10", "\x1b[21~", {"f10"}}, Case{"f11", "\x1b[23~", {"f11"}},
        Case{"f12", "\x1b[24~", {"f12"}}, Case{"f1_linux", "\x1b[[A", {"f1"}}, Case{"f5_linux", "\x1b[[E", {"f5"}},
        Case{"f2_modified", "\x1b[1;2Q", {"shift+f2"}}, Case{"ctrl_up", "\x1b[1;5A", {"ctrl+up"}},
        Case{"alt_up_csi", "\x1b[1;3A", {"alt+up"}}, Case{"shift_right", "\x1b[1;2C", {"shift+right"}},
        Case{"ctrl_delete", "\x1b[3;5~", {"ctrl+delete"}}, Case{"alt_up_esc", "\x1b\x1b[A", {"alt+up"}},
        Case{"alt_left_ss3", "\x1b\x1bOD", {"alt+left"}}, Case{"alt_q", "\x1bq", {"alt+q"}},
        Case{"alt_capital", "\x1bQ", {"alt+Q"}}, Case{"alt_backspace", "\x1b\x7f", {"alt+backspace"}},
        Case{"alt_enter", "\x1b\r", {"alt+enter"}}, Case{"alt_ctrl_a", "\x1b\x01", {"alt+ctrl+a"}},
        Case{"alt_utf8", "\x1b\xC3\xA9", {"alt+\xC3\xA9"}}, Case{"keypad_enter", "\x1bOM", {"enter"}},
        Case{"rxvt_shift_up", "\x1b[a", {"shift+up"}}, Case{"ss3_modifier", "\x1bO5A", {"ctrl+up"}},
        Case{"ss3_modifier_f1", "\x1bO2P", {"shift+f1"}}, Case{"rxvt_ctrl_left", "\x1bOd", {"ctrl+left"}},
        Case{"paste", "\x1b[200~hello\r\nworld\x1b[201~", {"[hello\r\nworld]"}},
        Case{"paste_with_escapes", "\x1b[200~a\x1b[Aq\x1b[201~", {"[a\x1b[Aq]"}},
        Case{"empty_paste", "\x1b[200~\x1b[201~", {"[]"}},
        Case{"keys_around_paste", "a\x1b[200~b\x1b[201~c", {"a", "[b]", "c"}},
        Case{"sequence_then_key", "\x1b[Aq", {"up", "q"}}),
    vexlat::testsupport::CaseLabel{});

// Bytes that are no key: nothing comes out, and above all no letter of the
// sequence leaks as a key a screen would act on.
class Garbage : public ::testing::TestWithParam<Case> {};

TEST_P(Garbage, DecodesToExpectedKeysOnly) {
  EXPECT_EQ(decode({GetParam().bytes}), GetParam().keys);
  std::vector<std::string> chunks;
  for (char c : GetParam().bytes) chunks.emplace_back(1, c);
  EXPECT_EQ(decode(chunks), GetParam().keys);
}

// In "cursor_report_like" the final 'R' would mean f3, but a first parameter of 12 rules it out.
// "stray_paste_end" has the shape of a tilde key with the unknown code 201. In
// "broken_csi_then_key" the byte 0x03 cannot belong to a sequence, so ESC [12 is dropped and
// ctrl+c survives.
INSTANTIATE_TEST_SUITE_P(
    Inputs, Garbage,
    ::testing::Values(Case{"unknown_csi", "\x1b[99q", {}}, Case{"private_reply", "\x1b[?1;2c", {}},
                      Case{"cursor_report_like", "\x1b[12;40R", {}}, Case{"sgr_mouse", "\x1b[<0;10;5M", {}},
                      Case{"x10_mouse", "\x1b[M !!", {}}, Case{"focus", "\x1b[I\x1b[O", {}},
                      Case{"unknown_tilde", "\x1b[99~", {}}, Case{"stray_paste_end", "\x1b[201~", {}},
                      Case{"continuation_byte", "\x80q", {"q"}}, Case{"invalid_lead", "\xFF\xC0q", {"q"}},
                      Case{"truncated_utf8", "\xE2\x82q", {"q"}}, Case{"surrogate", "\xED\xA0\x80q", {"q"}},
                      Case{"c1_control", "\xC2\x9Bq", {"q"}},
                      Case{"broken_csi_then_key", "\x1b[12\x03", {"ctrl+c"}},
                      Case{"intermediate_csi", "\x1b[1 q", {}}),
    vexlat::testsupport::CaseLabel{});

TEST(InputParser, LoneEscWaitsForTheTimeout) {
  InputParser parser;
  EXPECT_TRUE(parser.Feed("\x1b").empty());
  EXPECT_EQ(parser.FlushDelay(), InputParser::kEscTimeout);
  // 49 ms is below kEscTimeout and leaves ESC held; exactly 50 ms is enough, as Flush gives up
  // when elapsed is not less than the delay.
  EXPECT_TRUE(parser.Flush(49ms).empty());
  EXPECT_EQ(names(parser.Flush(50ms)), std::vector<std::string>{"esc"});
  EXPECT_FALSE(parser.FlushDelay());
}

TEST(InputParser, EscFollowedBySequenceInNextReadIsOneKey) {
  InputParser parser;
  EXPECT_TRUE(parser.Feed("\x1b").empty());
  EXPECT_TRUE(parser.Flush(10ms).empty());
  EXPECT_EQ(names(parser.Feed("[B")), std::vector<std::string>{"down"});
}

TEST(InputParser, TwoEscapesAfterTimeoutAreTwoKeys) {
  InputParser parser;
  // Two ESC bytes are held because '[' or 'O' could still follow and make an Alt key. At the
  // timeout the first becomes "esc" alone, and the second is then parsed as a lone ESC.
  EXPECT_TRUE(parser.Feed("\x1b\x1b").empty());
  EXPECT_EQ(names(parser.Flush(50ms)), (std::vector<std::string>{"esc", "esc"}));
}

TEST(InputParser, UnfinishedSequenceIsDroppedAtTimeout) {
  InputParser parser;
  EXPECT_TRUE(parser.Feed("\x1b[1;").empty());
  EXPECT_TRUE(parser.Flush(50ms).empty());
  EXPECT_FALSE(parser.FlushDelay());
  // The dropped prefix is forgotten, so its late remainder reads as ordinary typing.
  EXPECT_EQ(names(parser.Feed("5A")), (std::vector<std::string>{"5", "A"}));
}

TEST(InputParser, AltBracketAtTimeout) {
  InputParser parser;
  EXPECT_TRUE(parser.Feed("\x1b[").empty());
  EXPECT_EQ(names(parser.Flush(50ms)), std::vector<std::string>{"alt+["});
}

TEST(InputParser, PasteOutlivesTheEscTimeoutAndMarkersMaySplit) {
  InputParser parser;
  EXPECT_TRUE(parser.Feed("\x1b[20").empty());
  // This completes the start marker and opens the paste; "abc" moves to paste_ and the last ESC
  // stays in buffer_ as a possible end marker. From here the 2000 ms timeout applies and not the
  // 50 ms one, though an ESC is held.
  EXPECT_TRUE(parser.Feed("0~abc\x1b").empty());
  EXPECT_EQ(parser.FlushDelay(), InputParser::kPasteTimeout);
  EXPECT_TRUE(parser.Flush(InputParser::kPasteTimeout - 1ms).empty());
  EXPECT_TRUE(parser.Feed("[20").empty());
  EXPECT_TRUE(parser.Feed("1").empty());
  EXPECT_EQ(names(parser.Feed("~q")), (std::vector<std::string>{"[abc]", "q"}));
}

// A paste whose end marker never comes, driven by the parser's clock: a step
// feeds bytes, or flushes with the time since the last feed.
struct ClockStep {
  std::string feed;
  std::chrono::milliseconds flush{-1};  // negative: this step feeds
  std::vector<std::string> keys;
};

struct ClockCase {
  const char* label;
  // Steps share one parser, so each starts from what the ones before left held.
  std::vector<ClockStep> steps;
};

class UnterminatedPaste : public ::testing::TestWithParam<ClockCase> {};

TEST_P(UnterminatedPaste, EndsAtAPauseAndLaterKeysActAgain) {
  InputParser parser;
  int n = 0;
  for (const auto& step : GetParam().steps) {
    auto keys = step.flush < 0ms ? parser.Feed(step.feed) : parser.Flush(step.flush);
    EXPECT_EQ(names(keys), step.keys) << "step " << n++;
  }
  // Holds for every case: its last step must leave neither bytes nor an open paste.
  EXPECT_FALSE(parser.FlushDelay());
}

constexpr auto kPause = InputParser::kPasteTimeout;

// Flush times are not added up: kPause - 1ms given twice still leaves the paste open, since each
// is measured from the latest feed. In "held_start_of_the_end_marker_belongs_to_the_paste" the
// flush moves the held ESC [20 into the paste text, so the late "1~" is two ordinary keys.
INSTANTIATE_TEST_SUITE_P(
    Clock, UnterminatedPaste,
    ::testing::Values(
        ClockCase{"stray_start_then_ctrl_c",
                  {{"\x1b[200~ab", -1ms, {}}, {"", kPause - 1ms, {}}, {"", kPause, {"[ab]"}}, {"\x03", -1ms, {"ctrl+c"}}}},
        ClockCase{"empty_stray_start", {{"\x1b[200~", -1ms, {}}, {"", kPause, {"[]"}}, {"q", -1ms, {"q"}}}},
        ClockCase{"keys_within_the_pause_stay_in_the_paste",
                  {{"\x1b[200~a", -1ms, {}},
                   {"", kPause - 1ms, {}},
                   {"q\x03", -1ms, {}},
                   {"", kPause - 1ms, {}},
                   {"", kPause, {"[aq\x03]"}},
                   {"q", -1ms, {"q"}}}},
        ClockCase{"esc_timeout_leaves_the_paste_open",
                  {{"\x1b[200~x\x1b", -1ms, {}}, {"", InputParser::kEscTimeout, {}}, {"[201~", -1ms, {"[x]"}}}},
        ClockCase{"held_start_of_the_end_marker_belongs_to_the_paste",
                  {{"\x1b[200~a\x1b[20", -1ms, {}}, {"", kPause, {"[a\x1b[20]"}}, {"1~q", -1ms, {"1", "~", "q"}}}},
        ClockCase{"paste_after_a_closed_one_works",
                  {{"\x1b[200~a", -1ms, {}}, {"", kPause, {"[a]"}}, {"\x1b[200~b\x1b[201~", -1ms, {"[b]"}}}},
        ClockCase{"nothing_held_nothing_flushed", {{"a", -1ms, {"a"}}, {"", kPause * 10, {}}}}),
    vexlat::testsupport::CaseLabel{});

TEST(InputParser, PasteEndsAtTheSizeBoundAndTheRestAreKeys) {
  const std::string full(InputParser::kMaxPaste, 'x');
  {
    InputParser parser;
    // The text just fills the room, and the paste closes on more than that, so it waits for an end
    // marker. The next byte finds no room, which closes it and leaves "yq" to be decoded as keys.
    EXPECT_TRUE(parser.Feed("\x1b[200~" + full).empty());  // exactly full: still open
    EXPECT_EQ(names(parser.Feed("yq")), (std::vector<std::string>{"[" + full + "]", "y", "q"}));
  }
  {
    InputParser parser;  // in one read, past the bound before the end marker
    // The marker lies one byte past the bound, so the paste closes without it. Then 'z' is a key,
    // the marker is an unknown sequence that gives nothing, and 0x03 is ctrl+c.
    EXPECT_EQ(names(parser.Feed("\x1b[200~" + full + "z\x1b[201~\x03")),
              (std::vector<std::string>{"[" + full + "]", "z", "ctrl+c"}));
  }
  {
    InputParser parser;  // the end marker right at the bound still ends the paste
    EXPECT_EQ(names(parser.Feed("\x1b[200~" + full + "\x1b[201~q")),
              (std::vector<std::string>{"[" + full + "]", "q"}));
  }
}

TEST(InputParser, PasteKeepsEscapeBytesThatAreNoEndMarker) {
  InputParser parser;
  // ESC [2 could begin an end marker and is held; the next read makes it a start marker, which
  // inside a paste is plain text.
  EXPECT_TRUE(parser.Feed("\x1b[200~x\x1b[2").empty());
  EXPECT_EQ(names(parser.Feed("00~y\x1b[201~")), std::vector<std::string>{"[x\x1b[200~y]"});
}

TEST(InputParser, OverlongSequenceIsDropped) {
  InputParser parser;
  std::string bytes = "\x1b[" + std::string(200, '1');
  // 202 bytes with no final byte pass kMaxSequence, so Feed drops them at once without waiting for
  // a flush.
  EXPECT_TRUE(parser.Feed(bytes).empty());
  EXPECT_FALSE(parser.FlushDelay());
}

}  // namespace
}  // namespace term
