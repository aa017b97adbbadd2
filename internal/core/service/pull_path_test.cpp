#include "internal/core/service/pull_path.hpp"

#include <gtest/gtest.h>

namespace vexlat::service {
namespace {

domain::Platform prefixLayout() {
  domain::Platform p;
  p.HasLangDir = true;
  p.LangDirPrefix = "values";
  p.LangDirSeparator = "-";
  return p;
}

domain::Platform codeFirstLayout() {
  domain::Platform p;
  p.HasLangDir = true;
  p.LangCodeAsPrefix = true;
  p.LangDirPrefix = "ignored";
  p.LangDirSeparator = ".";
  p.LangDirSuffix = "lproj";
  return p;
}

domain::Platform flatLayout() {
  domain::Platform p;
  p.LangDirPrefix = "ignored";  // no effect without language folders
  p.LangDirSeparator = "-";
  p.LangDirSuffix = "ignored";
  return p;
}

struct TargetCase {
  const char* name;
  domain::Platform layout;
  const char* translationsPath;
  domain::Language language;
  const char* filename;
  const char* target;
  bool accepted;
};

void PrintTo(const TargetCase& c, std::ostream* out) { *out << c.name; }

class TargetPathTest : public testing::TestWithParam<TargetCase> {};

TEST_P(TargetPathTest, BuildsAndChecksTheTarget) {
  const TargetCase& c = GetParam();
  const std::string target = LanguageFolder(c.translationsPath, c.layout, c.language) + c.filename;
  EXPECT_EQ(target, c.target);
  auto status = CheckContained(ContainingFolder(c.translationsPath), target, c.filename);
  EXPECT_EQ(status.has_value(), c.accepted) << (status ? "" : status.error().text);
  if (!status) {
    EXPECT_NE(status.error().text.find(c.filename), std::string::npos) << status.error().text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, TargetPathTest,
    testing::Values(
        TargetCase{"PrefixMain", prefixLayout(), "app/src/main/res/", {"en", "English", true}, "strings.xml",
                   "app/src/main/res/values/strings.xml", true},
        TargetCase{"PrefixOther", prefixLayout(), "app/src/main/res/", {"fr", "French", false}, "strings.xml",
                   "app/src/main/res/values-fr/strings.xml", true},
        TargetCase{"CodeFirstMain", codeFirstLayout(), "Resources/", {"fr", "French", true},
                   "Localizable.strings", "Resources/fr.lproj/Localizable.strings", true},
        TargetCase{"CodeFirstOther", codeFirstLayout(), "Resources/", {"fr", "French", false},
                   "Localizable.strings", "Resources/fr.lproj/Localizable.strings", true},
        TargetCase{"Flat", flatLayout(), "locales/", {"fr", "French", true}, "fr.json", "locales/fr.json", true},
        TargetCase{"FlatNoFinalSlash", flatLayout(), "locales", {"fr", "French", false}, "fr.json",
                   "localesfr.json", true},
        TargetCase{"SubfolderInName", prefixLayout(), "res/", {"fr", "French", false}, "sub/strings.xml",
                   "res/values-fr/sub/strings.xml", true},
        TargetCase{"CodeWithSlashAddsALevel", prefixLayout(), "res/", {"zh/Hant", "Chinese", false},
                   "strings.xml", "res/values-zh/Hant/strings.xml", true},
        TargetCase{"DotDotOutOfTheFolder", flatLayout(), "locales/", {"fr", "French", false}, "../../x",
                   "locales/../../x", false},
        TargetCase{"DotDotBackIntoTheFolder", prefixLayout(), "res/", {"fr", "French", false},
                   "../values-de/strings.xml", "res/values-fr/../values-de/strings.xml", true},
        TargetCase{"AbsoluteNameWithEmptyPath", flatLayout(), "", {"fr", "French", false}, "/etc/passwd",
                   "/etc/passwd", false},
        TargetCase{"EmptyNameIsTheFolderItself", flatLayout(), "locales/", {"fr", "French", false}, "",
                   "locales/", false},
        TargetCase{"CodeClimbsOut", prefixLayout(), "res/", {"/../../../x", "Evil", false}, "strings.xml",
                   "res/values-/../../../x/strings.xml", false}),
    [](const testing::TestParamInfo<TargetCase>& info) { return info.param.name; });

struct ContainmentCase {
  const char* folder;
  const char* target;
  bool accepted;
};

TEST(CheckContainedTest, CleansLexicallyAndNeedsOneMoreElement) {
  const ContainmentCase cases[] = {
      {"", "fr.json", true},                       // the working folder takes any plain relative name
      {"", "./a/./b", true},
      {"", "..", false},
      {"", "../x", false},
      {"", ".", false},
      {"", "a/..", false},                         // cleans to nothing
      {"locales/", "locales//fr.json", true},      // repeated separators collapse
      {"locales/", "locales/x/../..", false},
      {"locales/", "locales", false},              // not strictly below
      {"locales/", "localesfr.json", false},       // a name is not a folder
      {"/srv/app/", "/srv/app/fr.json", true},
      {"/srv/app/", "/srv/app/../../../srv/app/fr.json", true},  // ".." at the root is dropped
      {"/srv/app/", "srv/app/fr.json", false},     // one absolute, one relative
      {"/", "/x", true},
      {"../shared/", "../shared/fr.json", true},   // a leading ".." of the folder itself stays
      {"../shared/", "../other/fr.json", false},
      {"./res/", "res/values/strings.xml", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckContained(c.folder, c.target, "name").has_value(), c.accepted)
        << "folder \"" << c.folder << "\" target \"" << c.target << "\"";
  }
}

TEST(CheckContainedTest, RefusesANulInThePath) {
  using namespace std::string_literals;
  EXPECT_FALSE(CheckContained("locales/", "locales/fr.json\0/x"s, "fr.json"));
}

TEST(CheckContainedTest, NamesTheFileAsTheServiceSentIt) {
  auto status = CheckContained("locales/", "locales/../\x1b[2Jx", "../\x1b[2Jx");
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().text,
            "Refusing to write the file \"../\x1b[2Jx\": its path leads outside the translations folder");
}

TEST(ContainingFolderTest, KeepsUpToTheLastSlash) {
  EXPECT_EQ(ContainingFolder("app/src/main/res/"), "app/src/main/res/");
  EXPECT_EQ(ContainingFolder("locales"), "");
  EXPECT_EQ(ContainingFolder("a/b"), "a/");
  EXPECT_EQ(ContainingFolder(""), "");
  EXPECT_EQ(ContainingFolder("/"), "/");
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
