/*
 * Runs the decoder over tables of inputs: accepted text with its exact bytes, refused text with
 * the wording of the error, and data URLs through DecodePayload, which strips the prefix first.
 * Each check prints its input or the error, so a new case needs only a row.
 */
#include "internal/core/file/base64.hpp"

#include <gtest/gtest.h>

namespace vexlat::file {
namespace {

TEST(Base64, DecodesStandardPaddedText) {
  struct Row {
    std::string in;
    std::string out;
  };
  // In the row with line breaks, YWJj gives "abc" and ZA== gives "d", with breaks inside a group
  // and between the padding signs.
  const Row rows[] = {
      {"", ""},
      {"YWJj", "abc"},
      {"YWI=", "ab"},
      {"YQ==", "a"},
      {"YW\r\nJj\nZA=\r\n=\n", "abcd"},
      {"+/+/", "\xFB\xFF\xBF"},
      {"AAECAwQF", std::string("\0\1\2\3\4\5", 6)},
  };
  for (const Row& row : rows) {
    auto r = DecodeBase64(row.in);
    ASSERT_TRUE(r) << row.in << ": " << r.error().text;
    EXPECT_EQ(*r, row.out) << row.in;
  }
}

TEST(Base64, RefusesAnythingElse) {
  const char* rows[] = {
      "YWJ",       // missing padding
      "YQ",        // missing padding
      "YQ=",       // half the padding
      "Y===",      // padding too long
      "====",
      "YWJj YWJj", // blank
      "YWJj\tYWJj",
      "YW-j",      // URL alphabet
      "YW_j",
      "YQ==YWJj",  // data after padding
      "YWI=x",
      "YQ==\n=",
      "\xC3\xA9\xC3\xA9",
  };
  for (const char* row : rows) {
    auto r = DecodeBase64(row);
    // ASSERT, because error() below may only be called on a failed result.
    ASSERT_FALSE(r) << row;
    EXPECT_NE(r.error().text.find("illegal base64 data at input byte"), std::string::npos) << r.error().text;
  }
}

TEST(Base64, DataUrlMarkerBeforeTheFirstComma) {
  struct Row {
    std::string in;
    bool ok;
    std::string out;
  };
  // Without a marker before the first comma the whole text is decoded: "data" passes as four
  // symbols and the colon at byte 4 is refused.
  const Row rows[] = {
      {"data:text/plain;base64,YWJj", true, "abc"},
      {";base64,YWJj", true, "abc"},
      {"data:application/json;charset=utf-8;base64,YQ==", true, "a"},
      {"data:;base64,", true, ""},
      {"data:text/plain;BASE64,YWJj", false, ""},     // the marker is lower case only
      {"data:text/plain,;base64,YWJj", false, ""},    // marker after the first comma
      {"data:text/plain;base64,YW,Jj", false, ""},
  };
  for (const Row& row : rows) {
    auto r = DecodePayload(row.in);
    EXPECT_EQ(r.has_value(), row.ok) << row.in;
    if (r) {
      EXPECT_EQ(*r, row.out) << row.in;
    }
  }
}

}  // namespace
}  // namespace vexlat::file
