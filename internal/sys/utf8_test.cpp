/*
 * Pins down the UTF-8 wrapper from both sides: fixed byte sequences against the expected code
 * point and length, then a round trip through the encoder.
 */
#include "internal/sys/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace sys {
namespace {

// Every reader of UTF-8 in the program leans on these answers: a length of 0
// is what makes each of them escape, replace or drop a byte.
TEST(Utf8Test, DecodesWholeSequencesAndRefusesEverythingElse) {
  struct Case {
    const char* label;
    std::string_view text;
    std::size_t at;
    std::int32_t codePoint;
    std::size_t length;
  };
  // For "\xc3\xa9" the payload bits 3 and 0x29 give 3 * 64 + 0x29 = 0xE9. The refused "\xc0\xaf"
  // would spell 0x2F, which fits one byte. "\xe2" "a\x85" is split because a hex escape would
  // otherwise take the a as another digit.
  const Case cases[] = {
      {"ascii", "a", 0, 'a', 1},
      {"two bytes", "\xc3\xa9", 0, 0xE9, 2},
      {"three bytes", "\xe2\x9c\x85", 0, 0x2705, 3},
      {"four bytes", "\xf0\x9f\x91\x8d", 0, 0x1F44D, 4},
      {"the last code point", "\xf4\x8f\xbf\xbf", 0, 0x10FFFF, 4},
      {"from an offset", "ab\xc3\xa9", 2, 0xE9, 2},
      {"a C1 control is a code point", "\xc2\x85", 0, 0x85, 2},
      {"a continuation byte alone", "\x80", 0, -1, 0},
      {"an overlong form", "\xc0\xaf", 0, -1, 0},
      {"an overlong three-byte form", "\xe0\x80\xaf", 0, -1, 0},
      {"a surrogate", "\xed\xa0\x80", 0, -1, 0},
      {"past U+10FFFF", "\xf4\x90\x80\x80", 0, -1, 0},
      {"a lead no UTF-8 uses", "\xf5\x80\x80\x80", 0, -1, 0},
      {"cut by the end", "\xe2\x9c", 0, -1, 0},
      {"broken by an ASCII byte", "\xe2" "a\x85", 0, -1, 0},
      {"at the end", "ab", 2, -1, 0},
      {"empty", "", 0, -1, 0},
  };
  for (const auto& c : cases) {
    const Utf8Char decoded = DecodeUtf8(c.text, c.at);
    EXPECT_EQ(decoded.length, c.length) << c.label;
    EXPECT_EQ(decoded.codePoint, c.codePoint) << c.label;
  }
}

TEST(Utf8Test, EncodingGivesBackWhatDecodingRead) {
  // Mostly the edges where the length grows: 0x7F to 0x80, 0x7FF to 0x800, 0xFFFF to 0x10000.
  for (std::int32_t codePoint : {0x0, 0x7F, 0x80, 0x7FF, 0x800, 0xFFFD, 0xFFFF, 0x10000, 0x10FFFF}) {
    char bytes[4];
    const std::size_t size = EncodeUtf8(codePoint, bytes);
    // The size is needed: no null is written after the bytes, and code point 0 is itself a zero
    // byte.
    const Utf8Char decoded = DecodeUtf8(std::string_view(bytes, size));
    EXPECT_EQ(decoded.length, size) << codePoint;
    EXPECT_EQ(decoded.codePoint, codePoint) << codePoint;
  }
}

}  // namespace
}  // namespace sys
