#include "internal/core/service/pull_path.hpp"

#include <gtest/gtest.h>

#include "tests/support/print_case.hpp"

namespace vexlat::service {
namespace {

using vexlat::testsupport::PrintTo;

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
  auto written = TargetPath(c.translationsPath, c.layout, c.language, c.filename, "/work");
  EXPECT_EQ(written.has_value(), c.accepted) << (written ? "" : written.error().text);
  if (written) {
    EXPECT_EQ(*written, c.written ? c.written : c.target);
  } else {
    EXPECT_NE(written.error().text.find(c.filename), std::string::npos) << written.error().text;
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
                   "../values-de/strings.xml", "res/values-fr/../values-de/strings.xml", true,
                   "res/values-de/strings.xml"},
        TargetCase{"AbsoluteNameWithEmptyPath", flatLayout(), "", {"fr", "French", false}, "/etc/passwd",
                   "/etc/passwd", false},
        TargetCase{"EmptyNameIsTheFolderItself", flatLayout(), "locales/", {"fr", "French", false}, "",
                   "locales/", false},
        TargetCase{"CodeClimbsOut", prefixLayout(), "res/", {"/../../../x", "Evil", false}, "strings.xml",
                   "res/values-/../../../x/strings.xml", false}),
    vexlat::testsupport::CaseLabel{});

struct ContainmentCase {
  const char* folder;
  const char* target;
  bool accepted;
  const char* written = nullptr;  // the path written, when it is not `target` as it stands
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
    EXPECT_EQ(CheckTarget(c.folder, c.target, "name", "/work").has_value(), c.accepted)
        << "folder \"" << c.folder << "\" target \"" << c.target << "\"";
  }
}

TEST(CheckContainedTest, RefusesANulInThePath) {
  using namespace std::string_literals;
  EXPECT_FALSE(CheckTarget("locales/", "locales/fr.json\0/x"s, "fr.json", "/work"));
}

TEST(CheckContainedTest, NamesTheFileAsTheServiceSentIt) {
  auto status = CheckTarget("locales/", "locales/../\x1b[2Jx", "../\x1b[2Jx", "/work");
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().text,
            "Refusing to write the file \"../\x1b[2Jx\": its path leads outside the translations folder");
}

// Names a broken or hostile service may send, under a translations path of "./":
// the containing folder is then the whole project, repository metadata included.
struct HostileCase {
  const char* translationsPath;
  const char* filename;
  const char* workingFolder;
  const char* refusal;  // the end of the error, or nullptr when the name is written
  const char* written = nullptr;
};

TEST(CheckTargetTest, RefusesVersionControlDataAndTheConfiguration) {
  constexpr const char* outside = "its path leads outside the translations folder";
  constexpr const char* vcs = "its path leads into version-control data";
  constexpr const char* conf = "it would replace the configuration file vexlat.json";
  const HostileCase cases[] = {
      {"./", ".git/config", "/w/app", vcs},
      {"./", ".Git/config", "/w/app", vcs},
      {"./", ".GIT/hooks/pre-commit", "/w/app", vcs},
      {"./", ".g\xE2\x80\x8Cit/config", "/w/app", vcs},
      {"./", "\xEF\xBB\xBF.git/config", "/w/app", vcs},
      {"./", ".hg/hgrc", "/w/app", vcs},
      {"./", ".svn/entries", "/w/app", vcs},
      {"./", ".bzr/branch/branch.conf", "/w/app", vcs},
      {"", ".git/config", "/w/app", vcs},
      {"", ".git", "/w/app", vcs},
      {"locales/", "sub/.git/config", "/w/app", vcs},
      {"vendor/lib/.git/", "config", "/w/app", vcs},  // the configured folder itself
      {"./", "x/../.git/config", "/w/app", vcs},
      {"./", "vexlat.json", "/w/app", conf},
      {"", "VEXLAT.JSON", "/w/app", conf},
      {"./", "vexlat\xE2\x80\x8D.json", "/w/app", conf},
      {"./", "locales/../vexlat.json", "/w/app", conf},
      {"./", "./vexlat.json", "", conf},           // working folder unknown
      {"../app/", "vexlat.json", "/w/app", conf},  // the same folder by another road
      {"/w/app/", "vexlat.json", "/w/app", conf},
      {"/w/app/", "x/../vexlat.json", "/w/app", conf},
      {"./", "../app/vexlat.json", "/w/app", outside},
      // Accepted: none of these is metadata or the working folder's configuration.
      {"../app/", "vexlat.json", "/w/other", nullptr, "../app/vexlat.json"},
      {"./", "/w/app/vexlat.json", "/w/app", nullptr, "w/app/vexlat.json"},  // "./" + "/" stays relative
      {"/w/app/", "vexlat.json", "/w/other", nullptr},
      {"./", "sub/vexlat.json", "/w/app", nullptr},
      {"locales", "vexlat.json", "/w/app", nullptr, "localesvexlat.json"},
      {"locales", "fr.json", "/w/app", nullptr, "localesfr.json"},
      {"./", ".gitignore", "/w/app", nullptr},
      {"./", ".github/x.json", "/w/app", nullptr},
      {"./", "git/config", "/w/app", nullptr},
      {"./", ".git~/config", "/w/app", nullptr},
      {"./", ".g\xE2\x80\x8Bit/config", "/w/app", nullptr},  // U+200B is not ignored
      {"locales/", "shared/../fr.json", "/w/app", nullptr, "locales/fr.json"},
      {"locales/", "./a//b.json", "/w/app", nullptr, "locales/a/b.json"},
  };
  for (const HostileCase& c : cases) {
    const domain::Platform flat;
    auto written = TargetPath(c.translationsPath, flat, {"fr", "French", false}, c.filename, c.workingFolder);
    const std::string what = std::string(c.translationsPath) + " + " + c.filename + " in " + c.workingFolder;
    if (c.refusal == nullptr) {
      ASSERT_TRUE(written) << what << ": " << written.error().text;
      EXPECT_EQ(*written, c.written ? std::string(c.written)
                                    : std::string(c.translationsPath == std::string("./") ? "" : c.translationsPath) +
                                          c.filename)
          << what;
      continue;
    }
    ASSERT_FALSE(written) << what << " gave " << *written;
    EXPECT_EQ(written.error().text,
              std::string("Refusing to write the file \"") + c.filename + "\": " + c.refusal)
        << what;
  }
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
