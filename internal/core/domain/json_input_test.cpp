#include "internal/core/domain/json_input.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "internal/core/domain/json.hpp"
#include "internal/core/domain/json_test_support.hpp"
#include "internal/core/domain/records.hpp"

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
  for (const Row& row : rows) EXPECT_EQ(Drained(row.in), row.out) << row.in;
}

// Long ASCII runs (and long member values, which are skipped) are passed a
// block at a time: what follows one, anywhere in or after a block, is still seen.
TEST(JsonRepair, SeesWhatEndsALongAsciiRun) {
  const std::string fffd = "\xEF\xBF\xBD";
  for (size_t before : {31u, 32u, 33u, 63u, 64u, 65u, 100u, 4095u, 4096u, 4127u, 4128u, 4129u}) {
    const std::string run(before, 'A');
    EXPECT_EQ(Drained(run + "\x80" + run), run + fffd + run) << before;
    EXPECT_EQ(Drained(run + R"(\uD800)" + run), run + R"(\ufffd)" + run) << before;
    EXPECT_EQ(Drained(run + R"(\\uD800)" + run), run + R"(\\uD800)" + run) << before;
    EXPECT_EQ(Drained(run + "\xC3\xA9" + run), run + "\xC3\xA9" + run) << before;
    const std::string member = R"({"a": ")" + run;
    EXPECT_EQ(Drained(member + "\x80" + run + "\"}"), member + fffd + run + "\"}") << before;
    EXPECT_EQ(Drained(member + R"(\uD800")" + "}"), member + R"(\ufffd")" + "}") << before;
    EXPECT_EQ(Drained(member + "\"}"), member + "\"}") << before;
  }
}

using Answer = std::optional<CodecFile>;

const std::string longText(6000, 'Q');

// As long, in MIME-style lines, with escapes the writer writes back as they stand.
const std::string escapedText = [] {
  std::string out;
  while (out.size() < 6000) out += std::string(76, 'Q') + "\\n";
  return out + "\\\"\\\\\\t\\r\\b\\f\xC3\xA9\xF0\x9F\x98\x80";
}();

// A long member value takes a shortcut past the library's lexer: each body,
// with its placeholder L filled by a long text, reads exactly as it does with
// a short one (the same record, as written back, but for the text itself),
// or fails as it does.
template <class T>
void expectLongReadsAsShort(const std::string& body, const std::string& longText) {
  auto fill = [&](const std::string& text) {
    std::string out = body;
    for (size_t at = out.find('L'); at != std::string::npos; at = out.find('L', at + text.size())) {
      out.replace(at, 1, text);
    }
    return out;
  };
  const auto shortRead = ReadFirstValue<T>(fill("Q"));
  const auto longRead = ReadFirstValue<T>(fill(longText));
  ASSERT_EQ(longRead.has_value(), shortRead.has_value()) << body;
  // A text handed over reads as one only viewed, its buffer kept or not.
  const auto taken = TakeFirstValue<T>(fill(longText));
  ASSERT_EQ(taken.has_value(), longRead.has_value()) << body;
  if (!taken) {
    EXPECT_EQ(taken.error().text, longRead.error().text) << body;
  } else {
    EXPECT_EQ(*WriteIndented(*taken), *WriteIndented(*longRead)) << body;
  }
  if (!shortRead) return;
  const auto shortWritten = WriteIndented(*shortRead);
  const auto longWritten = WriteIndented(*longRead);
  ASSERT_TRUE(shortWritten && longWritten);
  std::string mended = *longWritten;
  for (size_t at = mended.find(longText); at != std::string::npos; at = mended.find(longText, at + 1)) {
    mended.replace(at, longText.size(), "Q");
  }
  EXPECT_EQ(mended, *shortWritten) << body;
}

TEST(JsonRead, LongMemberValuesReadAsShortOnes) {
  const std::string bodies[] = {
      R"({"filename": "fr.json", "size": 4500, "base64": "L"})",
      R"({"filename": "fr.json", "base64": "L"} trailing "text")",
      R"({"filename": "L", "base64": "aGVsbG8="})",  // the long text in another field
      R"({"junk": "L", "base64": "aGVsbG8="})",      // in a member that is not read
      R"({"L": "x", "base64": "aGVsbG8="})",         // as a key
      R"({"base64": "L", "BASE64": "c2hvcnQ="})",    // a later duplicate wins
      R"({"base64": "c2hvcnQ=", "Base64": "L"})",
      R"({"base64": "L", "base64": null})",          // null leaves what is there
      R"({"base64": "L", "base64": "xL"})",          // a long duplicate wins
      R"({"base64": "L", "size": 1.5})",             // wrong type after the text
      R"({"base64": "L", "size": })",                // malformed after the text
      R"({"base64": "L")",                           // cut short
      R"({"base64": "L)",                            // cut short inside it
      R"({"size": "L"})",                            // a text where a number belongs
      R"(null "L")",
      R"("L")",                                      // a string, not a record
      R"(["L"])",
      R"({"base64": "L\n"})",                        // escapes
      "{\"base64\": \"L\xc3\xa9\"}",                 // non-ASCII
      "{\"base64\": \"L\xff\"}",                     // invalid UTF-8 in the text
      "{\"filename\": \"\xff\", \"base64\": \"L\"}", // invalid UTF-8 before it
      "{\"base64\": \"L\", \"filename\": \"\xff\"}", // and after it
      R"({"a": "\"", "base64": "L"})",               // an escaped quote before it
      R"({"a": ":", "b": ["L"], "base64": "L"})",    // a colon inside a string, a long list item
      R"({"base64": "L", "filename": "L"})",
      R"({"base64":"L","filename":"xL"})",           // two long texts, no white space
  };
  for (const std::string& text : {longText, escapedText}) {
    for (const auto& body : bodies) {
      expectLongReadsAsShort<Answer>(body, text);
      expectLongReadsAsShort<CodecFile>(body, text);
    }
    // Texts held by lists, and the other records.
    expectLongReadsAsShort<std::vector<Project>>(R"([{"id": "L", "name": "xL"}])", text);
    expectLongReadsAsShort<Project>(R"({"languages": [{"name": "L"}], "name": "L"})", text);
    expectLongReadsAsShort<std::vector<Platform>>(R"([{"code": "L"}, {"code": "L"}, {}, {}, {}, {}, {}, {}])", text);
    expectLongReadsAsShort<Project>(R"({"languages": [{"name": "L"}], "languages": [{}, {}]})", text);
    expectLongReadsAsShort<Conf>(R"({"api_key": "L", "languages": ["L"]})", text);
  }
}

// A handed-over text's first long value is decoded where it stands, however it
// is escaped: the record's string keeps the text's own buffer (an export of many
// megabytes is never copied), and reads as the library reads it.
TEST(JsonRead, LongValuesOfAHandedOverTextKeepItsBuffer) {
  auto lines = [](const std::string& end) {
    std::string out;
    while (out.size() < 6000) out += std::string(76, 'Q') + end;
    return out;
  };
  const std::string bodies[] = {
      longText,
      lines("\\n"),
      lines("\\r\\n"),
      "data:application\\/json;base64," + lines("\\n"),
      lines("\\u0041\\u00e9\\u20AC\\ud83d\\ude00\\u0000"),
      lines("\xC3\xA9\xF0\x9F\x98\x80"),
      lines("\\\"\\\\\\/\\b\\f\\t"),
  };
  for (const std::string& body : bodies) {
    const std::string text = R"({"filename": "fr.json", "base64": ")" + body + R"(", "size": 12})";
    const auto expected = nlohmann::json::parse(text)["base64"].get<std::string>();
    std::string handed = text;
    const char* buffer = handed.data();
    const auto taken = TakeFirstValue<CodecFile>(std::move(handed));
    ASSERT_TRUE(taken) << taken.error().text;
    EXPECT_EQ(taken->Base64, expected) << body.substr(0, 90);
    EXPECT_EQ(static_cast<const void*>(taken->Base64.data()), static_cast<const void*>(buffer)) << body.substr(0, 90);
    EXPECT_EQ(taken->Size, 12);
    const auto viewed = ReadFirstValue<CodecFile>(text);
    ASSERT_TRUE(viewed) << viewed.error().text;
    EXPECT_EQ(viewed->Base64, expected) << body.substr(0, 90);
  }
}

// Every text field of an export reads a long text whole, found from the fields
// the record is written with, so that a new one is covered without a change here.
TEST(JsonRead, EveryTextFieldOfAnExportReadsALongText) {
  // Grows when CodecFile gains a member: list it in `texts` below.
  static_assert(sizeof(CodecFile) == 3 * sizeof(std::string) + sizeof(std::int64_t));
  const std::string keys[] = {"filename", "contentType", "base64"};
  for (const std::string& key : keys) {
    auto file = ReadFirstValue<CodecFile>(R"({"size": 1, ")" + key + R"(": ")" + longText + "\"}");
    ASSERT_TRUE(file) << file.error().text;
    const std::string* texts[] = {&file->Filename, &file->ContentType, &file->Base64};
    int whole = 0;
    for (const std::string* text : texts) whole += *text == longText;
    EXPECT_EQ(whole, 1) << "field " << key;
  }
}

}  // namespace
}  // namespace vexlat::domain
