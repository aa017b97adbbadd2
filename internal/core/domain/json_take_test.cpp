#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "internal/core/domain/json.hpp"
#include "internal/core/domain/records.hpp"

namespace vexlat::domain {
namespace {

using Answer = std::optional<CodecFile>;

const std::string longText(6000, 'Q');
const std::string quoted = "\"" + longText + "\"";

// Taking the text must give exactly what reading it gives: the same record,
// field for field (as written back), or the same error text.
template <class T>
void expectSameAsReading(const std::string& text) {
  const auto expected = ReadFirstValue<T>(text);
  const auto actual = TakeFirstValue<T>(std::string(text));
  ASSERT_EQ(actual.has_value(), expected.has_value()) << text.substr(0, 120);
  if (!expected) {
    EXPECT_EQ(actual.error().text, expected.error().text) << text.substr(0, 120);
    return;
  }
  const auto written = WriteIndented(*actual);
  const auto expectedWritten = WriteIndented(*expected);
  ASSERT_TRUE(written && expectedWritten);
  EXPECT_EQ(*written, *expectedWritten) << text.substr(0, 120);
}

TEST(JsonTake, ReadsExactlyAsTheReaderDoes) {
  const std::string bodies[] = {
      R"({"filename": "fr.json", "base64": "aGVsbG8="})",  // short: nothing to take
      R"({"filename": "fr.json", "size": 4500, "base64": )" + quoted + "}",
      R"({"filename": "fr.json", "base64": )" + quoted + R"(} trailing "text")",
      R"({"filename": )" + quoted + R"(, "base64": "aGVsbG8="})",  // the long text in another field
      R"({"junk": )" + quoted + R"(, "base64": "aGVsbG8="})",      // in a member that is not read
      "{" + quoted + R"(: "x", "base64": "aGVsbG8="})",            // as a key
      R"({"base64": )" + quoted + R"(, "BASE64": "c2hvcnQ="})",     // a later duplicate wins
      R"({"base64": "c2hvcnQ=", "Base64": )" + quoted + "}",
      R"({"base64": )" + quoted + R"(, "base64": null})",           // null leaves what is there
      R"({"base64": )" + quoted + R"(, "base64": "x)" + longText + "\"}",  // a long duplicate wins
      R"({"base64": "vexlat-elided-a", "x": )" + quoted + "}",
      R"({"filename": "vexlat-elided-a", "base64": )" + quoted + "}",
      R"({"base64": )" + quoted + R"(, "size": 1.5})",               // wrong type after the text
      R"({"base64": )" + quoted + R"(, "size": })",                  // malformed after the text
      R"({"base64": )" + quoted,                                      // cut short
      R"({"size": )" + quoted + "}",                                  // a text where a number belongs
      "null " + quoted,
      quoted,                                                         // a string, not a record
      "[" + quoted + "]",
      R"({"base64": ")" + longText + R"(\n"})",                      // escapes
      R"({"base64": ")" + longText + "\xc3\xa9\"}",                  // non-ASCII
      R"({"base64": ")" + longText + "\xff\"}",                      // invalid UTF-8 in the text
      R"({"filename": "\xff", "base64": )" + quoted + "}",           // invalid UTF-8 before it
      R"({"base64": )" + quoted + R"(, "filename": "\xff"})",        // and after it
      R"({"a": "\"", "base64": )" + quoted + "}",                    // an escaped quote before it
      R"({"base64": )" + quoted + R"(, "filename": )" + quoted + "}",
      R"({"base64": )" + quoted + R"(, "filename": "x)" + longText + "\"}",  // two long texts
  };
  for (const auto& body : bodies) {
    expectSameAsReading<Answer>(body);
    expectSameAsReading<CodecFile>(body);
  }
  // Texts held by lists, and the other records.
  expectSameAsReading<std::vector<Project>>(R"([{"id": )" + quoted + R"(, "name": "x)" + longText + "\"}]");
  expectSameAsReading<Project>(R"({"languages": [{"name": )" + quoted + R"(}], "name": )" + quoted + "}");
  expectSameAsReading<std::vector<Platform>>("[{\"code\": " + quoted + "}, {\"code\": " + quoted + "}]");
  // The list grows (its items move) or is replaced after the long text.
  expectSameAsReading<std::vector<Platform>>("[{\"code\": " + quoted + "}, {}, {}, {}, {}, {}, {}, {}, {}]");
  expectSameAsReading<Project>(R"({"languages": [{"name": )" + quoted + R"(}], "languages": [{}, {}]})");
  expectSameAsReading<Conf>(R"({"api_key": )" + quoted + R"(, "languages": [)" + quoted + "]}");
}

TEST(JsonTake, TheLongestTextKeepsTheBuffer) {
  std::string body = R"({"filename": "big.bin", "base64": ")" + std::string(1 << 20, 'A') + R"("})";
  const char* buffer = body.data();
  auto answer = TakeFirstValue<Answer>(std::move(body));
  ASSERT_TRUE(answer && *answer);
  EXPECT_EQ((*answer)->Base64, std::string(1 << 20, 'A'));
  EXPECT_EQ((*answer)->Base64.data(), buffer) << "the text was copied instead of taken";
  EXPECT_EQ((*answer)->Filename, "big.bin");
}

// Every text field of an export takes the buffer, found from the fields the
// record is written with, so that a new one is covered without a change here.
TEST(JsonTake, EveryTextFieldOfAnExportTakesTheBuffer) {
  // Grows when CodecFile gains a member: list it in `texts` below.
  static_assert(sizeof(CodecFile) == 3 * sizeof(std::string) + sizeof(std::int64_t));
  auto written = WriteIndented(CodecFile{});
  ASSERT_TRUE(written);
  const auto fields = nlohmann::json::parse(*written);
  int textFields = 0;
  for (const auto& [key, value] : fields.items()) {
    if (!value.is_string()) continue;
    ++textFields;
    std::string body = R"({"size": 1, ")" + key + R"(": )" + quoted + "}";
    const char* buffer = body.data();
    auto file = TakeFirstValue<CodecFile>(std::move(body));
    ASSERT_TRUE(file) << file.error().text;
    const std::string* texts[] = {&file->Filename, &file->ContentType, &file->Base64};
    int taken = 0;
    for (const std::string* text : texts) taken += text->data() == buffer && *text == longText;
    EXPECT_EQ(taken, 1) << "field " << key << " copied its text";
  }
  EXPECT_EQ(textFields, 3);
}

}  // namespace
}  // namespace vexlat::domain
