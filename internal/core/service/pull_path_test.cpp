/*
 * Checks the paths built for pulled files and for export requests. The table of targets runs each
 * row through LanguageFolder and then through GuardPullTarget, so that what is built and what is
 * accepted are checked on the same input. The remaining tests call ContainingFolder and ExportPath
 * directly, with the expected text beside each input.
 */
#include "internal/core/service/pull_path.hpp"

#include "internal/core/service/pull_guard.hpp"

#include <gtest/gtest.h>

#include "internal/core/service/pull_layouts_test.hpp"
#include "tests/support/print_case.hpp"

namespace vexlat::service {
namespace {

using vexlat::testsupport::PrintTo;

using testlayouts::Android;
using testlayouts::Flat;
using testlayouts::Ios;

// One input for both steps: the layout, path, language and filename go in, `target` is the plain
// joined text and `accepted` is the guard's verdict on it.
struct TargetCase {
  const char* label;
  domain::Platform layout;
  const char* translationsPath;
  domain::Language language;
  const char* filename;
  // Expected for refused rows as well, since joining does not judge: "../../x" under "locales/"
  // still builds "locales/../../x".
  const char* target;
  bool accepted;
  const char* written = nullptr;  // the path written, when it is not `target` as it stands
};

// Holds no state; it only ties the parameter type to the tests below.
class TargetPathTest : public testing::TestWithParam<TargetCase> {};

TEST_P(TargetPathTest, BuildsAndChecksTheTarget) {
  const TargetCase& c = GetParam();
  // The filename is appended as it is, without cleaning, so any ".." in it remains visible in the
  // expected target.
  const std::string target = LanguageFolder(c.translationsPath, c.layout, c.language) + c.filename;
  EXPECT_EQ(target, c.target);
  auto place = GuardPullTarget(c.translationsPath, c.layout, c.language, c.filename);
  // The error is read only when there is no place, because a result that holds a value has no
  // error to read.
  EXPECT_EQ(place.has_value(), c.accepted) << (place ? "" : place.error().text);
  if (place) {
    // The guard returns the place in two parts. Joined again they must give the whole target, so a
    // slash lost or doubled at the cut would show here.
    EXPECT_EQ(place->containingFolder + place->relativePath, c.written ? c.written : c.target);
  } else {
    // It names the file, or the value that could make no folder.
    const std::string& text = place.error().text;
    // Either one will do, because a refusal may be about the language code rather than the file,
    // as with "zh/Hant".
    EXPECT_TRUE(text.find(c.filename) != std::string::npos || text.find(c.language.Code) != std::string::npos) << text;
  }
}

// The rows go from ordinary layouts to refusals. A main language shows how the layouts differ:
// "values/" where the prefix comes first, but "fr.lproj/" where the code does, the same as for any
// other language. In the refused rows the joined text may look harmless:
// "res/values-zh/Hant/strings.xml" is turned down because a code cannot hold a slash, and
// "sub/../strings.xml" although it would end in the right folder.
INSTANTIATE_TEST_SUITE_P(
    Layouts, TargetPathTest,
    testing::Values(
        TargetCase{"PrefixMain", Android(), "app/src/main/res/", {"en", "English", true}, "strings.xml",
                   "app/src/main/res/values/strings.xml", true},
        TargetCase{"PrefixOther", Android(), "app/src/main/res/", {"fr", "French", false}, "strings.xml",
                   "app/src/main/res/values-fr/strings.xml", true},
        TargetCase{"CodeFirstMain", Ios(), "Resources/", {"fr", "French", true},
                   "Localizable.strings", "Resources/fr.lproj/Localizable.strings", true},
        TargetCase{"CodeFirstOther", Ios(), "Resources/", {"fr", "French", false},
                   "Localizable.strings", "Resources/fr.lproj/Localizable.strings", true},
        TargetCase{"Flat", Flat(), "locales/", {"fr", "French", true}, "fr.json", "locales/fr.json", true},
        TargetCase{"FlatNoFinalSlash", Flat(), "locales", {"fr", "French", false}, "fr.json",
                   "localesfr.json", true},
        TargetCase{"SubfolderInName", Android(), "res/", {"fr", "French", false}, "sub/strings.xml",
                   "res/values-fr/sub/strings.xml", true},
        TargetCase{"CodeWithSlashIsNoCode", Android(), "res/", {"zh/Hant", "Chinese", false},
                   "strings.xml", "res/values-zh/Hant/strings.xml", false},
        TargetCase{"DotDotOutOfTheFolder", Flat(), "locales/", {"fr", "French", false}, "../../x",
                   "locales/../../x", false},
        // Another language's folder is outside this language's.
        TargetCase{"DotDotIntoAnotherLanguage", Android(), "res/", {"fr", "French", false},
                   "../values-de/strings.xml", "res/values-fr/../values-de/strings.xml", false},
        // A pull never climbs, not even to come back.
        TargetCase{"DotDotBackIntoTheFolder", Android(), "res/", {"fr", "French", false},
                   "sub/../strings.xml", "res/values-fr/sub/../strings.xml", false},
        // "\\" in the user's path is a separator on every system.
        TargetCase{"BackslashInTheUsersPath", Flat(), "locales\\", {"fr", "French", false}, "fr.json",
                   "locales/fr.json", true},
        TargetCase{"AbsoluteNameWithEmptyPath", Flat(), "", {"fr", "French", false}, "/etc/passwd",
                   "/etc/passwd", false},
        TargetCase{"EmptyNameIsTheFolderItself", Flat(), "locales/", {"fr", "French", false}, "",
                   "locales/", false},
        TargetCase{"CodeClimbsOut", Android(), "res/", {"/../../../x", "Evil", false}, "strings.xml",
                   "res/values-/../../../x/strings.xml", false}),
    vexlat::testsupport::CaseLabel{});

// Covers the edges of the cut: a path ending in a slash is kept whole, one with no slash gives the
// empty string, and "/" stays the root.
TEST(ContainingFolderTest, KeepsUpToTheLastSlash) {
  EXPECT_EQ(ContainingFolder("app/src/main/res/"), "app/src/main/res/");
  EXPECT_EQ(ContainingFolder("locales"), "");
  EXPECT_EQ(ContainingFolder("a/b"), "a/");
  EXPECT_EQ(ContainingFolder(""), "");
  EXPECT_EQ(ContainingFolder("/"), "/");
  // The result has "/" throughout, because the conversion applies to the returned text and not
  // just to the search.
  EXPECT_EQ(ContainingFolder("app\\res\\x"), "app/res/");
}

// Encoding works byte by byte, so the two bytes of "\xc3\xa9" become "%C3%A9". A "%" in a value is
// encoded too: "%2e" turns into "%252e" and is not taken for an already encoded dot.
TEST(ExportPathTest, PutsEachValueInOneEncodedSegment) {
  const struct {
    const char *projectId, *code, *platform, *path;
  } rows[] = {
      {"prj-1", "fr", "android", "/codec/export/prj-1/fr/android"},
      {"p", "zh-Hant_1.x~", "json", "/codec/export/p/zh-Hant_1.x~/json"},  // unreserved bytes stay
      // Neither climbing nor a query, fragment or further segment: one segment each.
      {"p", "fr/../../x", "json", "/codec/export/p/fr%2F..%2F..%2Fx/json"},
      {"p", "fr?q=1#x", "json", "/codec/export/p/fr%3Fq%3D1%23x/json"},
      {"p q", "a b", "\xc3\xa9", "/codec/export/p%20q/a%20b/%C3%A9"},
      {"p", "...", "%2e", "/codec/export/p/.../%252e"},
      // A value's own placeholder is text like any other, never filled in.
      {"a{languageCode}b", "{platform}", "ios", "/codec/export/a%7BlanguageCode%7Db/%7Bplatform%7D/ios"},
  };
  for (const auto& row : rows) {
    auto path = ExportPath(row.projectId, row.code, row.platform);
    // Has to stop the test on failure, since the next line dereferences the result.
    ASSERT_TRUE(path) << row.path << ": " << path.error().text;
    EXPECT_EQ(*path, row.path);
  }
}

// Puts each of the three refused values in each of the three positions, nine calls in all.
TEST(ExportPathTest, RefusesAValueThatNamesNoSegment) {
  for (const char* value : {"", ".", ".."}) {
    // Only one position is bad in each row, so the message can name no other value than the one in
    // `what`.
    const struct {
      const char *projectId, *code, *platform, *what;
    } rows[] = {
        {value, "fr", "json", "project id"},
        {"p", value, "json", "language code"},
        {"p", "fr", value, "platform"},
    };
    for (const auto& row : rows) {
      auto path = ExportPath(row.projectId, row.code, row.platform);
      // Reading the error below is valid only when the call failed, hence an assertion that stops
      // the test.
      ASSERT_FALSE(path) << row.what << " \"" << value << "\"";
      // The whole message is compared, so rewording it in appendSegment means changing it here as
      // well.
      EXPECT_EQ(path.error().text, std::string("Refusing the ") + row.what + " \"" + value +
                                       "\": an empty, \".\" or \"..\" value cannot be a part of the request's path");
    }
  }
}

}  // namespace
}  // namespace vexlat::service
