/*
 * Pins down the exact text Repair returns and holds NeedsRepair to it: true just when the repaired
 * copy differs. Short rows cover escapes and UTF-8, longer inputs the scan's 32-byte blocks.
 */
#include "internal/core/domain/json_repair.hpp"

#include <gtest/gtest.h>

namespace vexlat::domain {
namespace {

TEST(JsonRepair, ReplacesOnlyWhatTheParserWouldRefuse) {
  struct Row {
    std::string in;
    std::string out;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  const Row rows[] = {
      {"plain ascii", "plain ascii"},
      {"\xC3\xA9 \xF0\x9F\x98\x80", "\xC3\xA9 \xF0\x9F\x98\x80"},
      {R"(\ud83d\ude00 \n \" \\)", R"(\ud83d\ude00 \n \" \\)"},
      {R"(\\ud800)", R"(\\ud800)"},
      {"a\x80" "b", "a" + fffd + "b"},
      {"\xF0\x9F\x98", fffd + fffd + fffd},
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
      {R"(\uD800x)", R"(\ufffdx)"},
      {R"(\uDBFF\uDBFF\uDC00)", R"(\ufffd\uDBFF\uDC00)"},
      {R"(\uDC00)", R"(\ufffd)"},
      {R"(\ud800\u12)", R"(\ufffd\u12)"},
      {R"(\u12)", R"(\u12)"},
      {"\\", "\\"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Repair(row.in), row.out) << row.in;
    EXPECT_EQ(NeedsRepair(row.in), row.in != row.out) << row.in;
  }
}

// Long ASCII runs are passed a block at a time: what follows one, anywhere
// in or after a block, is still seen.
TEST(JsonRepair, SeesWhatEndsALongAsciiRun) {
  const std::string fffd = "\xEF\xBF\xBD";
  // At 33, the block from offset 32 holds one 'A' and then the bytes under test, so it must not be
  // skipped whole.
  for (size_t before : {31u, 32u, 33u, 63u, 64u, 65u, 100u}) {
    const std::string run(before, 'A');
    EXPECT_EQ(Repair(run + "\x80" + run), run + fffd + run) << before;
    EXPECT_EQ(Repair(run + R"(\uD800)" + run), run + R"(\ufffd)" + run) << before;
    EXPECT_EQ(Repair(run + R"(\\uD800)" + run), run + R"(\\uD800)" + run) << before;
    EXPECT_EQ(Repair(run + "\xC3\xA9" + run), run + "\xC3\xA9" + run) << before;
    EXPECT_FALSE(NeedsRepair(run + run + run)) << before;
  }
}

}  // namespace
}  // namespace vexlat::domain
