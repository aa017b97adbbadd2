/*
 * Pins how JSON text becomes records and how records become text again, down to exact bytes and
 * error wording. ReadDocument accepts one value with nothing but white space around it,
 * ReadFirstValue stops caring once the first value ends, and WriteIndented goes the other way,
 * with several tests feeding its output back through ReadDocument. Many tests are tables of rows
 * run through one loop, so a new case is usually one more row. The tests of errors around long
 * strings take nlohmann's own parser as the reference and pass its message through CapReaderError
 * before comparing. The tests share no mutable state, so they can run in any order.
 */
#include "internal/core/domain/json.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "internal/core/domain/json_input.hpp"
#include "internal/core/domain/records.hpp"

namespace vexlat::domain {
namespace {

// Each match assigns its field again, whatever the case of the key, so the last one in the text
// wins: for "code":"b", "CODE":"a", "code":"c" the field goes b, a, c. An exact spelling gets no
// preference over a folded one, as the second row shows, where "CODE" replaces the value of
// "code".
TEST(JsonRead, KeysMatchByCaseFoldingInDocumentOrder) {
  struct Row {
    const char* json;
    std::string code, name, defaultPath;
  };
  const Row rows[] = {
      {R"({"CODE":"c","Name":"n","DEFAULT_PATH":"p"})", "c", "n", "p"},
      {R"({"code":"a","CODE":"b"})", "b", "", ""},
      {R"({"code":"b","CODE":"a","code":"c"})", "c", "", ""},
      {R"({"unknown":1,"code":"c","extra":{"x":[1,2]}})", "c", "", ""},
      {R"({"code":"a","code":null})", "a", "", ""},  // null leaves what is there
      {R"({"code":null})", "", "", ""},
      {R"({"c\u00f6de":"x"})", "", "", ""},           // not a fold of "code"
      {R"({"codes":"x","cod":"y"})", "", "", ""},
  };
  for (const Row& row : rows) {
    auto p = ReadDocument<Platform>(row.json);
    // A failed read leaves no record to look into, so this has to be an ASSERT, which ends the
    // whole test at that row. The field checks after it are EXPECTs, so one wrong field does not
    // hide the others.
    ASSERT_TRUE(p) << row.json << ": " << p.error().text;
    EXPECT_EQ(p->Code, row.code) << row.json;
    EXPECT_EQ(p->Name, row.name) << row.json;
    EXPECT_EQ(p->DefaultPath, row.defaultPath) << row.json;
  }
}

TEST(JsonRead, UnicodeSimpleFoldingOfKeys) {
  // U+212A KELVIN SIGN folds to k, U+017F LONG S to s; U+0130 has only a full folding.
  auto c = ReadDocument<Conf>("{\"API_\xE2\x84\xAA" "EY\":\"key\"}");
  ASSERT_TRUE(c) << c.error().text;
  EXPECT_EQ(c->ApiKey, "key");
  auto f = ReadDocument<CodecFile>("{\"\xC5\xBFize\":7}");
  ASSERT_TRUE(f) << f.error().text;
  EXPECT_EQ(f->Size, 7);
  // The literal is split before the d because a \x escape takes every hex digit that follows it,
  // and d is one. The key above is split before its E for the same reason, while "\xBFize" needs
  // no split since i is not a hex digit.
  auto p = ReadDocument<Project>("{\"\xC4\xB0" "d\":\"x\"}");
  ASSERT_TRUE(p) << p.error().text;
  EXPECT_EQ(p->Id, "");
}

// An integer field goes by how the number is written, not by its value: 1e2 and 12.0 are whole
// numbers but still refused. 9223372036854775808 is one above INT64_MAX and -9223372036854775809
// one below INT64_MIN, so both must fail rather than wrap or round.
TEST(JsonRead, StrictTypesFailNamingTheField) {
  struct Row {
    const char* json;
    const char* field;
  };
  const Row rows[] = {
      {R"({"size":12.5})", "CodecFile.size"},
      {R"({"size":1e2})", "CodecFile.size"},
      {R"({"size":12.0})", "CodecFile.size"},
      {R"({"size":9223372036854775808})", "CodecFile.size"},
      {R"({"size":-9223372036854775809})", "CodecFile.size"},
      {R"({"size":"12"})", "CodecFile.size"},
      {R"({"filename":1})", "CodecFile.filename"},
      {R"({"filename":true})", "CodecFile.filename"},
      {R"({"base64":["a"]})", "CodecFile.base64"},
      {R"({"contentType":{}})", "CodecFile.contentType"},
  };
  for (const Row& row : rows) {
    auto r = ReadDocument<CodecFile>(row.json);
    ASSERT_FALSE(r) << row.json;
    // The path is looked for anywhere in the message, so the wording around it may change without
    // breaking the row, but the record's name and the key as written in JSON may not.
    EXPECT_NE(r.error().text.find(row.field), std::string::npos) << row.json << ": " << r.error().text;
  }
  // Inside a list the path goes on through the list's key to the member, without an index:
  // Project.languages.main. An item that is no object at all, such as "en", has no member to name,
  // so the list itself is named.
  const Row others[] = {
      {R"({"id":1})", "Project.id"},
      {R"({"languages":{}})", "Project.languages"},
      {R"({"languages":[{"main":"true"}]})", "Project.languages.main"},
      {R"({"languages":[{"main":1}]})", "Project.languages.main"},
      {R"({"languages":["en"]})", "Project.languages"},
  };
  for (const Row& row : others) {
    auto r = ReadDocument<Project>(row.json);
    ASSERT_FALSE(r) << row.json;
    EXPECT_NE(r.error().text.find(row.field), std::string::npos) << row.json << ": " << r.error().text;
  }
  auto c = ReadDocument<Conf>(R"({"platform_metadata":[]})");
  ASSERT_FALSE(c);
  EXPECT_NE(c.error().text.find("Conf.platform_metadata"), std::string::npos) << c.error().text;
}

// The first two rows are the exact ends of the signed range, which must arrive unchanged; a detour
// through double would lose them, as it holds only 53 bits of precision. A negative zero reads as
// plain 0.
TEST(JsonRead, IntegersAtTheEdgesOfSixtyFourBits) {
  struct Row {
    const char* json;
    std::int64_t major;
  };
  const Row rows[] = {
      {R"({"major":9223372036854775807})", INT64_MAX},
      {R"({"major":-9223372036854775808})", INT64_MIN},
      {R"({"major":-0})", 0},
      {R"({"major":12})", 12},
  };
  for (const Row& row : rows) {
    auto v = ReadDocument<Version>(row.json);
    ASSERT_TRUE(v) << row.json << ": " << v.error().text;
    EXPECT_EQ(v->Major, row.major);
  }
}

// A list has three states to keep apart: absent or null gives no value, while [] gives a value
// that is empty. The difference matters on writing, where the first becomes null and the second
// [].
TEST(JsonRead, ListsRememberWhetherTheyWereFilled) {
  auto absent = ReadDocument<Project>(R"({"id":"1"})");
  auto null = ReadDocument<Project>(R"({"languages":null})");
  auto empty = ReadDocument<Project>(R"({"languages":[]})");
  // Null acts differently on a list than on a text field: a text keeps what an earlier duplicate
  // gave it, but a list already filled is dropped and goes back to having no value.
  auto nulled = ReadDocument<Project>(R"({"languages":[{"code":"en"}],"languages":null})");
  ASSERT_TRUE(absent && null && empty && nulled);
  EXPECT_FALSE(absent->Languages.has_value());
  EXPECT_FALSE(null->Languages.has_value());
  EXPECT_FALSE(nulled->Languages.has_value());
  ASSERT_TRUE(empty->Languages.has_value());
  EXPECT_TRUE(empty->Languages->empty());

  // A null item is not skipped. It becomes a record with default fields and keeps its place, so
  // the list has three items and "de" stays at index 2.
  auto full = ReadDocument<Project>(R"({"id":"p","languages":[{"code":"en","main":true},null,{"code":"de"}]})");
  ASSERT_TRUE(full) << full.error().text;
  ASSERT_EQ(full->Languages->size(), 3u);
  EXPECT_TRUE((*full->Languages)[0].Main);
  EXPECT_EQ((*full->Languages)[1].Code, "");
  EXPECT_EQ((*full->Languages)[2].Code, "de");
}

TEST(JsonRead, InvalidUtf8AndLoneSurrogatesReadAsReplacement) {
  struct Row {
    std::string json;
    std::string name;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  const Row rows[] = {
      {"{\"name\":\"a\xFF" "b\"}", "a" + fffd + "b"},
      {"{\"name\":\"\xC3\"}", fffd},                      // truncated sequence
      {"{\"name\":\"\xC0\x80\"}", fffd + fffd},            // overlong
      {"{\"name\":\"\xED\xA0\x80\"}", fffd + fffd + fffd}, // encoded surrogate
      {R"({"name":"\ud800"})", fffd},
      {R"({"name":"\udc00\ud800"})", fffd + fffd},
      {R"({"name":"\ud800\u0041"})", fffd + "A"},
      {R"({"name":"\ud83d\ude00"})", "\xF0\x9F\x98\x80"},
      {R"({"name":"\\ud800"})", "\\ud800"},               // an escaped backslash, no escape
      {"{\"name\":\"\xC3\xA9\xE2\x82\xAC\"}", "\xC3\xA9\xE2\x82\xAC"},
  };
  for (const Row& row : rows) {
    auto l = ReadDocument<Language>(row.json);
    ASSERT_TRUE(l) << row.json << ": " << l.error().text;
    EXPECT_EQ(l->Name, row.name) << row.json;
  }
}

// Text after the first value is no error for ReadFirstValue, even when it is no JSON, but a first
// value that is itself broken or missing fails in both. White space on either side is accepted by
// both.
TEST(JsonRead, FirstValueIgnoresTheRestWhileDocumentRefusesIt) {
  struct Row {
    const char* json;
    bool first, document;
  };
  const Row rows[] = {
      {R"({"id":"a"} trailing)", true, false},
      {R"({"id":"a"}{"id":"b"})", true, false},
      {" \n\t{\"id\":\"a\"}\r\n ", true, true},
      {"", false, false},
      {"   ", false, false},
      {R"({"id":"a")", false, false},
      {R"({"id":"a",})", false, false},
      {"null", true, true},
  };
  for (const Row& row : rows) {
    auto first = ReadFirstValue<Project>(row.json);
    auto doc = ReadDocument<Project>(row.json);
    EXPECT_EQ(first.has_value(), row.first) << row.json;
    EXPECT_EQ(doc.has_value(), row.document) << row.json;
    if (first) {
      // The expected id is worked out from the row: a text that holds "a" in quotes must give that
      // id, and the null row must give a record with an empty one. For the row with two objects
      // this also shows that the second, with id "b", is not read into the record.
      EXPECT_EQ(first->Id, std::string(row.json).find("\"a\"") != std::string::npos ? "a" : "");
    }
  }
  auto lists = ReadFirstValue<std::vector<Project>>(R"([{"id":"1"}] [2])");
  ASSERT_TRUE(lists) << lists.error().text;
  ASSERT_EQ(lists->size(), 1u);
  EXPECT_FALSE(ReadDocument<std::vector<Project>>(R"([{"id":"1"}] [2])"));
}

// An empty text and a second value after the first both fail in the parser, not in the matching of
// fields, so the message has to hold the library's own words.
TEST(JsonRead, ParseErrorsCarryTheLibraryText) {
  auto r = ReadDocument<Conf>("");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().text.find("parse error"), std::string::npos) << r.error().text;
  auto t = ReadDocument<Conf>("{} {}");
  ASSERT_FALSE(t);
  EXPECT_NE(t.error().text.find("parse error"), std::string::npos) << t.error().text;
}

// What null means at the top depends on the type asked for: an optional comes back without a
// value, a vector comes back empty, and both count as successful reads. Any other mismatch between
// the value and the type is an error, including true for an optional record.
TEST(JsonRead, TopLevelShapes) {
  auto noFile = ReadFirstValue<std::optional<CodecFile>>("null");
  ASSERT_TRUE(noFile);
  EXPECT_FALSE(noFile->has_value());
  auto file = ReadFirstValue<std::optional<CodecFile>>(R"({"filename":"a.json","size":3,"base64":"YWJj"})");
  ASSERT_TRUE(file && file->has_value());
  EXPECT_EQ((*file)->Filename, "a.json");
  EXPECT_EQ((*file)->Size, 3);

  auto noPlatforms = ReadFirstValue<std::vector<Platform>>("null");
  ASSERT_TRUE(noPlatforms);
  EXPECT_TRUE(noPlatforms->empty());
  EXPECT_FALSE(ReadFirstValue<std::vector<Platform>>(R"({"code":"x"})"));
  EXPECT_FALSE(ReadFirstValue<std::vector<Platform>>(R"([1])"));
  EXPECT_FALSE(ReadFirstValue<Platform>(R"([])"));
  EXPECT_FALSE(ReadFirstValue<Version>(R"("1.2.3")"));
  EXPECT_FALSE(ReadFirstValue<std::optional<CodecFile>>("true"));

  auto v = ReadFirstValue<Version>(R"({"major":1,"minor":2,"patch":3,"latest":false,"mandatory":true})");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->Minor, 2);
  EXPECT_TRUE(v->Mandatory);
}

// The brackets are never closed, so the text is an error however it is read. What counts is that
// the call returns: a reader that used a stack frame or more for each of the 100000 levels could
// run out of stack before reporting it.
TEST(JsonRead, NestedObjectsTooDeepFailInsteadOfCrashing) {
  std::string deep(100000, '[');
  auto r = ReadFirstValue<std::vector<Project>>(deep);
  EXPECT_FALSE(r);
}

// The expected output to the byte: two spaces for each level, keys in this order, empty texts and
// false flags written out, and no line break at the end. Reformatting this literal breaks the
// test.
constexpr const char* kExample = R"({
  "api_key": "",
  "project_id": "project-1",
  "languages": [
    {
      "code": "en",
      "name": "English",
      "main": true
    },
    {
      "code": "de",
      "name": "German",
      "main": false
    }
  ],
  "translations_path": "locales/",
  "platform": "sample",
  "platform_metadata": {
    "code": "sample",
    "name": "Sample platform",
    "default_path": "locales/",
    "has_lang_dir": true,
    "lang_dir_prefix": "",
    "lang_dir_suffix": "",
    "lang_dir_separator": "",
    "lang_code_as_prefix": true
  }
})";

TEST(JsonWrite, ConfigurationExampleByteForByte) {
  Conf c;
  c.ProjectId = "project-1";
  c.Languages = std::vector<Language>{{"en", "English", true}, {"de", "German", false}};
  c.TranslationsPath = "locales/";
  c.Platform = "sample";
  c.PlatformMetadata.Code = "sample";
  c.PlatformMetadata.Name = "Sample platform";
  c.PlatformMetadata.DefaultPath = "locales/";
  c.PlatformMetadata.HasLangDir = true;
  c.PlatformMetadata.LangCodeAsPrefix = true;
  auto text = WriteIndented(c);
  ASSERT_TRUE(text) << text.error().text;
  EXPECT_EQ(*text, kExample);

  // Reading the output and writing it once more checks every written field in both directions
  // through a single comparison, without comparing the records member by member.
  auto back = ReadDocument<Conf>(*text);
  ASSERT_TRUE(back) << back.error().text;
  auto again = WriteIndented(*back);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, kExample);
}

TEST(JsonWrite, EscapesAndLists) {
  struct Row {
    std::string name;
    std::string written;
  };
  const Row rows[] = {
      {"a<b>&c", R"("a\u003cb\u003e\u0026c")"},
      {"\xE2\x80\xA8\xE2\x80\xA9", R"("\u2028\u2029")"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
      {"q\"\\\n", R"("q\"\\\n")"},
  };
  for (const Row& row : rows) {
    auto text = WriteIndented(Language{.Code = "", .Name = row.name, .Main = false});
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "{\n  \"code\": \"\",\n  \"name\": " + row.written + ",\n  \"main\": false\n}");
    auto back = ReadDocument<Language>(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Name, row.name);
  }
  // The two projects differ only in whether the list has a value, and that must survive in the
  // text as null against [].
  auto never = WriteIndented(Project{.Id = "1", .Name = "", .Languages = std::nullopt});
  auto empty = WriteIndented(Project{.Id = "1", .Name = "", .Languages = std::vector<Language>{}});
  ASSERT_TRUE(never && empty);
  EXPECT_EQ(*never, "{\n  \"id\": \"1\",\n  \"name\": \"\",\n  \"languages\": null\n}");
  EXPECT_EQ(*empty, "{\n  \"id\": \"1\",\n  \"name\": \"\",\n  \"languages\": []\n}");
  auto file = WriteIndented(CodecFile{.Filename = "f", .ContentType = "t", .Size = -5, .Base64 = ""});
  ASSERT_TRUE(file);
  EXPECT_EQ(*file, "{\n  \"filename\": \"f\",\n  \"contentType\": \"t\",\n  \"size\": -5,\n  \"base64\": \"\"\n}");
}

// The payload is 1 << 20 = 1048576 bytes, and a space follows the closing brace. Only the size is
// compared, which is enough to notice a text cut short.
TEST(JsonRead, LargeStringArrivesWhole) {
  std::string payload(1 << 20, 'A');
  std::string json = R"({"filename":"big.bin","base64":")" + payload + R"("} )";
  auto f = ReadFirstValue<std::optional<CodecFile>>(json);
  ASSERT_TRUE(f && f->has_value());
  EXPECT_EQ((*f)->Base64.size(), payload.size());
}

}  // namespace
}  // namespace vexlat::domain

namespace vexlat::domain {
namespace {

// Long strings take a shortcut past the library's lexer; they must read as any other.
TEST(JsonRead, LongStringsReadExactly) {
  const std::string longText(5000, 'x');
  struct Row {
    std::string body;  // as written between the quotes
    std::string value;
  };
  const Row rows[] = {
      {longText, longText},
      {longText + "\\u0041", longText + "A"},
      {"\\n" + longText, "\n" + longText},
      {longText + "\xC3\xA9", longText + "\xC3\xA9"},
      {longText + "\xFF", longText + "\xEF\xBF\xBD"},
      {"\\\"\\\\\\/\\b\\f\\n\\r\\t" + longText, "\"\\/\b\f\n\r\t" + longText},
      {longText + "\\u0000\\u007f\\u0080\\u07FF\\u0800\\uffff",
       longText + std::string(1, '\0') + "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
      {"\\ud800\\udc00" + longText + "\\uDBFF\\uDFFF", "\xF0\x90\x80\x80" + longText + "\xF4\x8F\xBF\xBF"},
      // Surrogates the library would refuse, left to it and read as U+FFFD.
      {longText + "\\ud800", longText + "\xEF\xBF\xBD"},
      {longText + "\\udc00\\ud83d\\u0041", longText + "\xEF\xBF\xBD\xEF\xBF\xBD" + "A"},
      {"\\n" + longText + "\xC3\xA9\xFF", "\n" + longText + "\xC3\xA9\xEF\xBF\xBD"},
  };
  for (const Row& row : rows) {
    // The long text is first used as a key that matches no field, so it must be passed over
    // without disturbing what follows. The same body then stands under two keys, which makes the
    // second long value start after one that may have been decoded already.
    std::string json = "{\"" + longText + "\":1,\"name\":\"" + row.body + "\",\"code\":\"" + row.body + "\"}";
    auto l = ReadDocument<Language>(json);
    ASSERT_TRUE(l) << l.error().text;
    EXPECT_EQ(l->Name, row.value);
    EXPECT_EQ(l->Code, row.value);
  }
}

// The shortcut passes long bodies a block at a time: their end is found at any length.
TEST(JsonRead, LongStringsEndWhereverTheirBlocksFall) {
  // These are 80 lengths in a row, so with blocks of 32 bytes each possible remainder comes up at
  // least twice. 4090 is 127 blocks and 26 bytes, and 4096 is 128 blocks with nothing left over.
  for (size_t length = 4090; length < 4170; ++length) {
    const std::string text(length, 'x');
    // One body ends in plain bytes right before its quote, the other in an escape, so both ways of
    // reaching the end are tried at each length.
    auto plain = ReadDocument<Language>("{\"name\":\"" + text + "\",\"code\":\"" + text + "\\n\"}");
    ASSERT_TRUE(plain) << length << ": " << plain.error().text;
    EXPECT_EQ(plain->Name, text) << length;
    EXPECT_EQ(plain->Code, text + "\n") << length;
    // A control byte at the same place must stop the run just as the quote does, and be reported
    // as the library reports it, not be passed along with its block.
    auto control = ReadDocument<Language>("{\"name\":\"" + text + "\x01\"}");
    ASSERT_FALSE(control) << length;
    EXPECT_NE(control.error().text.find("control character U+0001"), std::string::npos) << control.error().text;
  }
}

// Columns and quoted tokens must come out as if the library had read the original text.
// ReadDocument is needed here, since several rows have their fault only after the object is
// closed. The row that is a list also shows that a syntax error is reported ahead of the wrong
// type.
TEST(JsonRead, ErrorsAfterLongStringsKeepTheLibraryPositions) {
  const std::string longText(5000, 'x');
  // The body and its value differ in length, so a column counted on decoded text would be wrong:
  // the middle part is 2 + 2 + 6 + 12 + 2 = 24 bytes as written but 1 + 1 + 2 + 4 + 2 = 10
  // decoded, 14 fewer for each such string.
  const std::string escaped = longText + "\\n\\\"\\u00e9\\ud83d\\ude00\xC3\xA9" + longText;
  const std::string rows[] = {
      // Escaped values, and escapes the library refuses in long ones.
      "{\"name\":\"" + escaped + "\" \"code\":1}",
      "{\"name\":\"" + escaped + "\",\"code\":\"" + escaped + "\" x}",
      "{\"name\":\"" + escaped + "\" ,tru}",
      "{\"name\":\"" + escaped + "\\x\"}",
      "{\"name\":\"" + escaped + "\\u12G4\"}",
      "{\"name\":\"" + escaped + "\\",
      "{\"name\":\"" + escaped + "\x1F\"}",
      "{\"name\":\"" + escaped,
      // A line break inside a later string starts the error's line.
      "{\"name\":\"" + longText + "\",\"code\":\"ab\ncd\"}",
      "{\"name\":\"" + longText + "\",\"code\":\"" + std::string(40, 'y') + "\n\"}",
      "{\"name\":\"" + longText + "\" \"code\":1}",
      "{\"name\":\"" + longText + "\",}",
      "{\"name\":\"" + longText + "\x01\"}",
      "[\"" + longText + "\"] x",
      // Two long values on the error's line; one on the line before it.
      "{\"name\":\"" + longText + "\",\"code\":\"" + longText + "\" x}",
      "{\"name\":\"" + longText + "\",\n \"code\":tru}",
      "{\"name\" : \"" + longText + "\", \"code\": \"" + longText + "\xC3\xA9\" ]",
      // The library quotes the long value as part of the invalid token after it.
      "{\"name\":\"" + longText + "\" ,tru}",
      "{\"name\":\"" + longText + "\"}n\"x",  // a literal that fails at a quote
      "{\"name\":\"" + longText + "\"}null\"x\"",
      "{\"name\":\"" + longText + "\"t5}",  // a literal that fails at a digit
      "{\"name\":\"" + longText + "\"n-1}",  // or at a minus
      "{\"name\":\"" + longText + "\"}true5",  // a whole literal, then a number
      "{\"name\":\"" + longText + "\"}\x01",
      "{\"name\":\"" + longText + "\"} \"" + longText + "\"",
  };
  for (const std::string& json : rows) {
    auto l = ReadDocument<Language>(json);
    ASSERT_FALSE(l);
    std::string expected;
    // The plain parser knows nothing of records, so it can only fail on syntax. A row it accepts
    // would have no reference to compare with and is reported as a mistake in the table.
    try {
      auto parsed = nlohmann::json::parse(json);
      ADD_FAILURE() << "the library accepted " << parsed.dump().substr(0, 40);
    } catch (const nlohmann::json::exception& ex) {
      // The library quotes the whole of its last token, which can be thousands of bytes here. The
      // reader's message is capped, so the reference needs the same cap before the two can be
      // equal.
      expected = CapReaderError(ex.what());
    }
    EXPECT_EQ(l.error().text, expected);
  }
}

TEST(JsonRead, ErrorsQuoteOnlyTheEndOfALongToken) {
  // One control character at the end of a long string: the library would quote all of it.
  std::string json = "{\"name\":\"" + std::string(4 << 20, 'x') + "\x01\"}";
  // The column asked for below counts bytes from 1: 9 for {"name":" and 4 << 20 = 4194304 for the
  // text, which puts the control byte at 4194314.
  auto l = ReadDocument<Language>(json);
  ASSERT_FALSE(l);
  const std::string& text = l.error().text;
  EXPECT_LT(text.size(), 400u);
  EXPECT_NE(text.find("column 4194314: syntax error while parsing value - invalid string: control character U+0001"),
            std::string::npos)
      << text;
  // The quoted end is 80 bytes long: 72 times x and the 8 characters of <U+0001>, the form in
  // which the library shows the control byte.
  EXPECT_TRUE(text.ends_with("; last read: '..." + std::string(72, 'x') + "<U+0001>'")) << text;
}

TEST(JsonRead, CapsTheQuotedTokenAtWholeCharacters) {
  const std::string e = "\xC3\xA9";  // U+00E9, two bytes
  struct Row {
    std::string text, expected;
  };
  // A quoted token of up to 80 bytes stays whole; a longer one keeps its last 80 after "...", and
  // whatever follows the closing quote is kept. With 20 + 2 + 79 = 101 bytes the cut lands at
  // offset 21, the second byte of the character, so 79 bytes remain; with 78 b's it lands at 20
  // and the character stays. A message without a quoted token is cut to its first 1024 bytes.
  const Row rows[] = {
      {"error; last read: 'short'", "error; last read: 'short'"},
      {"error; last read: '" + std::string(80, 'a') + "'", "error; last read: '" + std::string(80, 'a') + "'"},
      {"error; last read: '" + std::string(100, 'a') + "'", "error; last read: '..." + std::string(80, 'a') + "'"},
      {"error; last read: '" + std::string(100, 'a') + "'; expected end of input",
       "error; last read: '..." + std::string(80, 'a') + "'; expected end of input"},
      // The cut would fall inside the character: it moves past it.
      {"error; last read: '" + std::string(20, 'a') + e + std::string(79, 'b') + "'",
       "error; last read: '..." + std::string(79, 'b') + "'"},
      {"error; last read: '" + std::string(20, 'a') + e + std::string(78, 'b') + "'",
       "error; last read: '..." + e + std::string(78, 'b') + "'"},
      {"no quote at all", "no quote at all"},
      {std::string(5000, 'z'), std::string(1024, 'z')},
  };
  for (const Row& row : rows) EXPECT_EQ(CapReaderError(row.text), row.expected) << row.text.substr(0, 60);
}

TEST(JsonRead, ValuesNoFieldTakesCostNothing) {
  // Megabytes of values under keys and in places no field reads: skipped, and the record still read.
  std::string zeros = "[";
  // This makes 262145 zeros in 524291 bytes, and the text holds the list twice, a little over 1
  // MiB in all.
  for (int i = 0; i < (1 << 18); ++i) zeros += "0,";
  zeros += "0]";
  // One list stands under a key Project does not have, before the fields that are read, and the
  // other inside an item of a list that is read. Neither may count towards the memory limit tested
  // below, or this small record would be refused.
  auto p = ReadDocument<Project>(R"({"extra":)" + zeros + R"(,"id":"p","languages":[{"code":"fr","x":)" + zeros +
                                 "}]}");
  ASSERT_TRUE(p) << p.error().text;
  EXPECT_EQ(p->Id, "p");
  ASSERT_TRUE(p->Languages);
  ASSERT_EQ(p->Languages->size(), 1u);
  EXPECT_EQ((*p->Languages)[0].Code, "fr");
}

TEST(JsonRead, RefusesListsThatWouldTakeManyTimesTheTextsSize) {
  // Adds items until the text has at least `bytes` bytes, then one last item without a comma, so
  // the list is valid JSON and slightly longer than asked. For "{}" and 1 << 20 that is 349526
  // items.
  auto repeated = [](const std::string& item, size_t bytes) {
    std::string out = "[";
    while (out.size() < bytes) out += item + ",";
    out += item + "]";
    return out;
  };
  const std::string tooMuch = "json: the values would take more than 4 times the size of the text in memory";
  // Empty records cost far more than the three bytes that name each one.
  auto platforms = ReadDocument<std::vector<Platform>>(repeated("{}", 1 << 20));
  ASSERT_FALSE(platforms);
  EXPECT_EQ(platforms.error().text, tooMuch);
  // A null item costs as much as {}, since it too becomes a whole record. At 5 bytes with its
  // comma it earns only 20 bytes of the limit, less than the two texts of a Project need.
  auto projects = ReadDocument<std::vector<Project>>(repeated("null", 1 << 20));
  ASSERT_FALSE(projects);
  EXPECT_EQ(projects.error().text, tooMuch);
  // The limit also holds for a list inside a record, not only for one at the top.
  auto languages = ReadDocument<Project>(R"({"languages":)" + repeated("{}", 1 << 20) + "}");
  ASSERT_FALSE(languages);
  EXPECT_EQ(languages.error().text, tooMuch);
  // A syntax error later in the text still comes first.
  auto broken = ReadDocument<std::vector<Platform>>(repeated("{}", 1 << 20) + "]");
  // The fault is the very last byte, after a list that would be refused for its size, so the
  // refusal may only be given once the whole text has proved to be valid.
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.error().text.find("parse error"), std::string::npos) << broken.error().text;
  // Real records of the same total size are read.
  auto real = ReadDocument<std::vector<Platform>>(
      repeated(R"({"code":"json","name":"JSON","default_path":"locales/","has_lang_dir":false,)"
               R"("lang_dir_prefix":"","lang_dir_suffix":"","lang_dir_separator":"","lang_code_as_prefix":false})",
               1 << 20));
  ASSERT_TRUE(real) << real.error().text;
  // Each item is 171 bytes with its comma, so 1 MiB holds about 6100 of them, and the limit leaves
  // each record 684 bytes of memory.
  EXPECT_GT(real->size(), 5000u);
  auto languagesReal = ReadDocument<Project>(
      R"({"languages":)" + repeated(R"({"code":"de","name":"German","main":false})", 1 << 20) + "}");
  // These items are much shorter, 43 bytes with the comma, which leaves 172 bytes for a record of
  // two short texts and a flag. Making Language much larger could bring real lists up against the
  // limit, and this check would show it.
  ASSERT_TRUE(languagesReal) << languagesReal.error().text;
}

}  // namespace
}  // namespace vexlat::domain
