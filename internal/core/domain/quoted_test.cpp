#include "internal/core/domain/quoted.hpp"

#include <gtest/gtest.h>

namespace vexlat::domain {
namespace {

TEST(QuotedTest, EscapesEveryLineBreakAndNothingElse) {
  const struct {
    std::string_view text;
    std::string_view quoted;
  } cases[] = {
      {"fr.json", "\"fr.json\""},
      {"", "\"\""},
      {"a\nb", "\"a\\x0ab\""},
      {"a\r\nb", "\"a\\x0d\\x0ab\""},
      {"\x0b\x0c", "\"\\x0b\\x0c\""},
      {"a\xC2\x85" "b", "\"a\\xc2\\x85b\""},               // U+0085 next line
      {"a\xE2\x80\xA8" "b\xE2\x80\xA9", "\"a\\u{2028}b\\u{2029}\""},
      // Left for the screen, which escapes what a terminal acts on.
      {"\x1b[2J\t\x7f", "\"\x1b[2J\t\x7f\""},
      {"\xE2\x80\xAE" "caf\xC3\xA9", "\"\xE2\x80\xAE" "caf\xC3\xA9\""},
      // Cut or neighbouring sequences are not line breaks.
      {"\xC2", "\"\xC2\""},
      {"\xE2\x80", "\"\xE2\x80\""},
      {"\xE2\x80\xA7\xC2\x86", "\"\xE2\x80\xA7\xC2\x86\""},
      {"\"\\x0a\"", "\"\"\\x0a\"\""},  // already escaped text stays as it is
  };
  for (const auto& c : cases) EXPECT_EQ(Quoted(c.text), c.quoted) << c.text;
}

}  // namespace
}  // namespace vexlat::domain
