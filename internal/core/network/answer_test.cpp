#include "internal/core/network/answer.hpp"

#include <gtest/gtest.h>

namespace vexlat::network {
namespace {

using Answer = std::optional<domain::CodecFile>;

// DecodeAnswer must give exactly what the reader gives on the whole body.
void expectSameAsReader(const std::string& body) {
  const auto expected = domain::ReadFirstValue<Answer>(body);
  const auto actual = DecodeAnswer<Answer>(std::string(body));
  ASSERT_EQ(actual.has_value(), expected.has_value()) << body.substr(0, 120);
  if (!expected) {
    EXPECT_EQ(actual.error().text, expected.error().text);
    return;
  }
  ASSERT_EQ(actual->has_value(), expected->has_value());
  if (!*expected) return;
  EXPECT_EQ((*actual)->Filename, (*expected)->Filename);
  EXPECT_EQ((*actual)->ContentType, (*expected)->ContentType);
  EXPECT_EQ((*actual)->Size, (*expected)->Size);
  EXPECT_EQ((*actual)->Base64, (*expected)->Base64);
}

TEST(DecodeAnswerTest, ReadsExactlyAsTheReaderDoes) {
  const std::string longText(6000, 'Q');
  const std::string quoted = "\"" + longText + "\"";
  const std::string bodies[] = {
      R"({"filename": "fr.json", "base64": "aGVsbG8="})",  // short: the reader alone
      R"({"filename": "fr.json", "size": 4500, "base64": )" + quoted + "}",
      R"({"filename": "fr.json", "base64": )" + quoted + R"(} trailing "text")",
      R"({"filename": )" + quoted + R"(, "base64": "aGVsbG8="})",  // the long text in another field
      R"({"junk": )" + quoted + R"(, "base64": "aGVsbG8="})",      // in a member that is not read
      "{" + quoted + R"(: "x", "base64": "aGVsbG8="})",            // as a key
      R"({"base64": )" + quoted + R"(, "BASE64": "c2hvcnQ="})",     // a later duplicate wins
      R"({"base64": "c2hvcnQ=", "Base64": )" + quoted + "}",
      R"({"base64": "vexlat-elided-a", "x": )" + quoted + "}",      // the stand-in's own text
      R"({"filename": "vexlat-elided-a", "base64": )" + quoted + "}",
      R"({"base64": )" + quoted + R"(, "size": 1.5})",               // wrong type after the text
      R"({"base64": )" + quoted + R"(, "size": })",                  // malformed after the text
      R"({"base64": )" + quoted,                                      // cut short
      "null " + quoted,
      quoted,                                                         // a string, not a record
      "[" + quoted + "]",
      R"({"base64": ")" + longText + R"(\n"})",                      // escapes: not taken out
      R"({"base64": ")" + longText + "\xc3\xa9\"}",                  // non-ASCII: not taken out
      R"({"base64": ")" + longText + "\xff\"}",                      // invalid UTF-8: not taken out
      R"({"a": "\"", "base64": )" + quoted + "}",                    // an escaped quote before it
      R"({"base64": )" + quoted + R"(, "filename": )" + quoted + "}",
  };
  for (const auto& body : bodies) expectSameAsReader(body);
}

TEST(DecodeAnswerTest, MovesTheLongTextOutOfTheBodysBuffer) {
  std::string body = R"({"filename": "big.bin", "base64": ")" + std::string(1 << 20, 'A') + R"("})";
  const char* buffer = body.data();
  auto answer = DecodeAnswer<Answer>(std::move(body));
  ASSERT_TRUE(answer && *answer);
  EXPECT_EQ((*answer)->Base64.size(), std::size_t{1} << 20);
  EXPECT_EQ((*answer)->Base64.data(), buffer) << "the text was copied instead of moved";
}

}  // namespace
}  // namespace vexlat::network
