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

struct TargetCase {
  const char* label;
  domain::Platform layout;
  const char* translationsPath;
  domain::Language language;
  const char* filename;
  const char* target;
  bool accepted;
  const char* written = nullptr;  // the path written, when it is not `target` as it stands
};

class TargetPathTest : public testing::TestWithParam<TargetCase> {};

TEST_P(TargetPathTest, BuildsAndChecksTheTarget) {
  const TargetCase& c = GetParam();
  const std::string target = LanguageFolder(c.translationsPath, c.layout, c.language) + c.filename;
  EXPECT_EQ(target, c.target);
  auto place = GuardPullTarget(c.translationsPath, c.layout, c.language, c.filename);
  EXPECT_EQ(place.has_value(), c.accepted) << (place ? "" : place.error().text);
  if (place) {
    EXPECT_EQ(place->containingFolder + place->relativePath, c.written ? c.written : c.target);
  } else {
    EXPECT_NE(place.error().text.find(c.filename), std::string::npos) << place.error().text;
  }
}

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
        TargetCase{"CodeWithSlashAddsALevel", Android(), "res/", {"zh/Hant", "Chinese", false},
                   "strings.xml", "res/values-zh/Hant/strings.xml", true},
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

TEST(ContainingFolderTest, KeepsUpToTheLastSlash) {
  EXPECT_EQ(ContainingFolder("app/src/main/res/"), "app/src/main/res/");
  EXPECT_EQ(ContainingFolder("locales"), "");
  EXPECT_EQ(ContainingFolder("a/b"), "a/");
  EXPECT_EQ(ContainingFolder(""), "");
  EXPECT_EQ(ContainingFolder("/"), "/");
  EXPECT_EQ(ContainingFolder("app\\res\\x"), "app/res/");
}

TEST(ExportPathTest, ReplacesEachPlaceholderOnceInOrder) {
  EXPECT_EQ(ExportPath("prj-1", "fr", "android"), "/codec/export/prj-1/fr/android");
  // Each replacement works on the text so far: the project id's own placeholder is
  // filled with the code, and the template's "{languageCode}" then stays.
  EXPECT_EQ(ExportPath("a{languageCode}b", "fr", "ios"), "/codec/export/afrb/{languageCode}/ios");
  EXPECT_EQ(ExportPath("p", "{platform}", "json"), "/codec/export/p/json/{platform}");
  // Values are inserted as stored, nothing escaped.
  EXPECT_EQ(ExportPath("p q", "zh/Hant", "a?b#c"), "/codec/export/p q/zh/Hant/a?b#c");
}

}  // namespace
}  // namespace vexlat::service
