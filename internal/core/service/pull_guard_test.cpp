#include "internal/core/service/pull_guard.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexlat::service {
namespace {

using namespace std::string_literals;

// The reasons, as the error's end.
const std::string outside = "its path leads outside the translations folder";
const std::string leavesLanguage = "its path leads outside its language folder";
const std::string vcs = "its path leads into version-control data";
const std::string conf = "it would replace the configuration file vexlat.json";
const std::string hidden = "it names a hidden file or folder";
const std::string control = "its name holds a control character";
const std::string backslash = "its name holds \"\\\", a separator on Windows";
const std::string colon = "its name holds \":\", a drive or a stream on Windows";
const std::string rooted = "it names a rooted path";
const std::string trailing = "a name in its path ends in a dot or a space";
const std::string device = "a name in its path is a device on Windows";
const std::string shortName = "a name in its path has the shape of a Windows short name";
const std::string obeyed = "it names a file that build tools, package managers, shells, CI or editors run or obey";
const std::string noFile = "it names no file";

domain::Platform android() {
  domain::Platform p;
  p.HasLangDir = true;
  p.LangDirPrefix = "values";
  p.LangDirSeparator = "-";
  return p;
}

domain::Platform ios() {
  domain::Platform p;
  p.HasLangDir = true;
  p.LangCodeAsPrefix = true;
  p.LangDirPrefix = "ignored";
  p.LangDirSeparator = ".";
  p.LangDirSuffix = "lproj";
  return p;
}

domain::Platform gettext() {
  domain::Platform p;
  p.HasLangDir = true;
  p.LangCodeAsPrefix = true;
  p.LangDirSeparator = "/";
  p.LangDirSuffix = "LC_MESSAGES";
  return p;
}

domain::Platform flat() {
  domain::Platform p;
  p.LangDirPrefix = "ignored";  // no effect without language folders
  p.LangDirSeparator = "-";
  p.LangDirSuffix = "ignored";
  return p;
}

// One file the service names: where it lands (the containing folder followed
// by the cleaned path below it), or the reason it is refused.
struct Row {
  std::string translationsPath;
  std::string filename;
  std::string lands;       // empty when refused
  std::string refusal{};   // the error's end when refused
  std::string code = "fr";
  bool main = false;
};

Row lands(std::string path, std::string name, std::string where) { return {path, name, where}; }
Row refused(std::string path, std::string name, std::string why) { return {path, name, "", why}; }

void expectRows(const domain::Platform& layout, const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    const domain::Language language{row.code, "Language", row.main};
    const auto place = GuardPullTarget(row.translationsPath, layout, language, row.filename);
    const std::string what = "\"" + row.translationsPath + "\" + code \"" + row.code + "\" + \"" + row.filename + "\"";
    if (row.refusal.empty()) {
      ASSERT_TRUE(place) << what << ": " << place.error().text;
      EXPECT_EQ(place->containingFolder + place->relativePath, row.lands) << what;
      EXPECT_TRUE(row.lands.starts_with(place->containingFolder)) << what;
      continue;
    }
    ASSERT_FALSE(place) << what << " landed in " << place->containingFolder << place->relativePath;
    std::string shown;  // the name as sent, its line breaks escaped
    for (char c : row.filename) shown += c == '\n' ? "\\x0a" : c == '\r' ? "\\x0d" : std::string(1, c);
    EXPECT_EQ(place.error().text, "Refusing to write the file \"" + shown + "\": " + row.refusal) << what;
  }
}

// The project root as the translations folder: the whole project is then in
// reach, its build files, CI and editor settings and repository included.
TEST(PullGuardTest, FlatLayoutAtTheProjectRoot) {
  const std::vector<Row> rows = {
      // What a project's tools run or obey.
      refused("./", "Makefile", obeyed),
      refused("./", "makefile", obeyed),
      refused("./", "GNUmakefile", obeyed),
      refused("./", "CMakeLists.txt", obeyed),
      refused("./", "package.json", obeyed),
      refused("./", "gradle/wrapper/gradle-wrapper.properties", obeyed),
      refused("./", "build.gradle", obeyed),
      refused("./", "build.gradle.kts", obeyed),
      refused("./", "settings.gradle", obeyed),
      refused("./", "settings.gradle.kts", obeyed),
      refused("./", "gradle.properties", obeyed),
      refused("./", "gradlew", obeyed),
      refused("./", "gradlew.bat", obeyed),
      refused("./", "local.properties", obeyed),
      refused("./", "pom.xml", obeyed),
      refused("./", "build.xml", obeyed),
      refused("./", "app/src/main/AndroidManifest.xml", obeyed),
      refused("./", "Podfile", obeyed),
      refused("./", "Gemfile", obeyed),
      refused("./", "Rakefile", obeyed),
      refused("./", "Cargo.toml", obeyed),
      refused("./", "build.rs", obeyed),
      refused("./", "composer.json", obeyed),
      refused("./", "setup.py", obeyed),
      refused("./", "setup.cfg", obeyed),
      refused("./", "pyproject.toml", obeyed),
      refused("./", "go.mod", obeyed),
      refused("./", "Dockerfile", obeyed),
      refused("./", "Jenkinsfile", obeyed),
      refused("./", "Justfile", obeyed),
      refused("./", "tsconfig.json", obeyed),
      refused("./", "sub/Makefile", obeyed),       // at any depth
      refused("./", "Makefile/fr.json", obeyed),   // as a folder too
      // The same names folded: case, full Unicode folding, HFS+ ignorables.
      refused("./", "MAKEFILE", obeyed),
      refused("./", "Make\xEF\xAC\x81le", obeyed),        // U+FB01 "fi" ligature folds to "fi"
      refused("./", "pac\xE2\x84\xAA" "age.json", obeyed),  // U+212A Kelvin sign folds to "k"
      refused("./", "\xC5\xBF" "etup.py", obeyed),        // U+017F long s folds to "s"
      refused("./", "Pod\xE2\x80\x8C" "file", obeyed),    // U+200C, ignored by HFS+
      refused("./", "Go.Mod", obeyed),
      // Their extensions.
      refused("./", "x.sh", obeyed),
      refused("./", "x.bash", obeyed),
      refused("./", "x.zsh", obeyed),
      refused("./", "x.fish", obeyed),
      refused("./", "x.ps1", obeyed),
      refused("./", "x.psm1", obeyed),
      refused("./", "x.bat", obeyed),
      refused("./", "x.cmd", obeyed),
      refused("./", "x.com", obeyed),
      refused("./", "x.exe", obeyed),
      refused("./", "x.dll", obeyed),
      refused("./", "x.so", obeyed),
      refused("./", "x.dylib", obeyed),
      refused("./", "x.jar", obeyed),
      refused("./", "x.class", obeyed),
      refused("./", "x.gradle", obeyed),
      refused("./", "x.kts", obeyed),
      refused("./", "x.mk", obeyed),
      refused("./", "x.cmake", obeyed),
      refused("./", "x.py", obeyed),
      refused("./", "x.pl", obeyed),
      refused("./", "scripts/x.SH", obeyed),
      refused("./", "x.\xC5\xBFh", obeyed),  // ".ſh"
      // Hidden names: no translation format is one.
      refused("./", ".github/workflows/ci.yml", hidden),
      refused("./", ".husky/pre-commit", hidden),
      refused("./", ".pre-commit-config.yaml", hidden),
      refused("./", ".vscode/tasks.json", hidden),
      refused("./", ".envrc", hidden),
      refused("./", ".gitmodules", hidden),
      refused("./", ".gitignore", hidden),
      refused("./", ".git~/config", hidden),
      refused("./", ".g\xE2\x80\x8Bit/config", hidden),  // U+200B is not ignored: hidden all the same
      refused("./", "sub/.env", hidden),
      refused("./", "\xEF\xBB\xBF.env", hidden),  // ".env" where HFS+ ignores the U+FEFF
      // Version-control data and the configuration, folded, at any depth.
      refused("./", ".git/config", vcs),
      refused("./", ".Git/config", vcs),
      refused("./", ".GIT/hooks/pre-commit", vcs),
      refused("./", ".g\xE2\x80\x8Cit/config", vcs),
      refused("./", "\xEF\xBB\xBF.git/config", vcs),
      refused("./", ".hg/hgrc", vcs),
      refused("./", ".svn/entries", vcs),
      refused("./", ".bzr/branch/branch.conf", vcs),
      refused("./", "x/../.git/config", vcs),
      refused("./", "sub/.git/config", vcs),
      refused("./", "\xE2\x80\x8C.git/x", vcs),               // U+200C
      refused("./", ".gi\xE2\x80\x8Ft/x", vcs),               // U+200F
      refused("./", ".git\xE2\x80\xAA\xE2\x80\xAE/x", vcs),  // U+202A, U+202E
      refused("./", ".h\xE2\x81\xAAg/x", vcs),                // U+206A
      refused("./", ".sv\xE2\x81\xAFn/x", vcs),               // U+206F
      refused("./", "\xEF\xBB\xBF.bzr/x", vcs),                // U+FEFF
      refused("./", ".g\xE2\x81\xA9it/x", hidden),            // U+2069 is not ignored
      refused("./", ".git\xE2\x80/x", hidden),                 // a cut sequence is a name of its own
      refused("./", "..git/x", hidden),
      refused("./", "VEXLAT.Json", conf),
      refused("./", "vexlat\xE2\x80\x8E.json", conf),          // U+200E
      refused("./", "vexlat.json", conf),
      refused("./", "VEXLAT.JSON", conf),
      refused("./", "vexlat\xE2\x80\x8D.json", conf),
      refused("./", "locales/../vexlat.json", conf),
      refused("./", "sub/vexlat.json", conf),
      // Leaving the project.
      refused("./", "../build.gradle", outside),
      refused("./", "../app/vexlat.json", outside),
      refused("./", "", outside),
      refused("./", "a/..", outside),
      // What Windows reads otherwise: separators, drives, streams, devices,
      // dropped dots and spaces, short names; rooted names.
      refused("./", "..\\..\\escaped.json", backslash),
      refused("./", "..\\..\\.git\\config", backslash),
      refused("./", ".git.\\hooks.json", backslash),
      refused("./", "x.json:stream", colon),
      refused("./", "C:x.json", colon),
      refused("./", "c:/x.json", colon),
      refused("./", "/etc/passwd", rooted),
      refused("./", "//server/share/x.json", rooted),
      refused("./", "vexlat.json.", trailing),
      refused("./", "fr.json ", trailing),
      refused("./", "fr./x.json", trailing),
      refused("./", ".git.", hidden),
      refused("./", "CON", device),
      refused("./", "con.json", device),
      refused("./", "Nul.txt", device),
      refused("./", "aux", device),
      refused("./", "PRN.xml", device),
      refused("./", "sub/COM1.json", device),
      refused("./", "com9", device),
      refused("./", "LPT1", device),
      refused("./", "lpt9.po", device),
      refused("./", "nul .json", device),
      refused("./", "GIT~1/config", shortName),
      refused("./", "VEXLAT~1.JSO", shortName),
      refused("./", "progra~1", shortName),
      refused("./", "fr~1.po", shortName),
      refused("./", "abcdef~12.xml", shortName),
      refused("./", "a~1", shortName),
      // Bytes below 0x20 and DEL.
      refused("./", "fr\n.json", control),
      refused("./", "fr\r.json", control),
      refused("./", "fr\t.json", control),
      refused("./", "fr\x7f.json", control),
      refused("./", "fr.json\0/x"s, control),
      // Landing: translation formats, whatever an app does with them, and
      // names that only resemble the refused ones.
      lands("./", "fr.json", "./fr.json"),
      lands("./", "app_fr.arb", "./app_fr.arb"),
      lands("./", "messages.php", "./messages.php"),
      lands("./", "fr.js", "./fr.js"),
      lands("./", "fr.ts", "./fr.ts"),
      lands("./", "fr.rb", "./fr.rb"),
      lands("./", "git/config", "./git/config"),
      lands("./", "vexlat.json.bak", "./vexlat.json.bak"),
      lands("./", "vexlat.jso", "./vexlat.jso"),
      lands("./", "Makefile.json", "./Makefile.json"),
      lands("./", "makefiles", "./makefiles"),
      lands("./", "setup.pyc", "./setup.pyc"),
      lands("./", "fr.JSON", "./fr.JSON"),
      lands("./", "COM10.json", "./COM10.json"),
      lands("./", "LPT0.json", "./LPT0.json"),
      lands("./", "console.json", "./console.json"),
      lands("./", "com.json", "./com.json"),
      lands("./", "fr~1.json", "./fr~1.json"),       // an extension of four
      lands("./", "abcdefg~1.po", "./abcdefg~1.po"),  // seven before "~"
      lands("./", "fr~a.po", "./fr~a.po"),
      lands("./", "\xE3\x83\x95\xE3\x82\xA1.json", "./\xE3\x83\x95\xE3\x82\xA1.json"),
      lands("./", "sub/fr.json", "./sub/fr.json"),
      lands("./", "shared/../fr.json", "./fr.json"),
      lands("./", "./a//b.json", "./a/b.json"),
      lands("./", "fr.json\xE2\x80\xA8", "./fr.json\xE2\x80\xA8"),  // shown escaped, harmless on disk
  };
  expectRows(flat(), rows);
}

TEST(PullGuardTest, FlatLayoutInAFolder) {
  const std::vector<Row> rows = {
      lands("locales/", "fr.json", "locales/fr.json"),
      // No final "/": the file runs into the path's last name, in the working folder.
      lands("locales", "fr.json", "localesfr.json"),
      lands("locales", "vexlat.json", "localesvexlat.json"),
      lands("app/locales", "fr.json", "app/localesfr.json"),
      lands("", "fr.json", "fr.json"),
      lands("", "./a/./b", "a/b"),
      lands("locales/", "sub//fr.json", "locales/sub/fr.json"),
      lands("locales/", "shared/../fr.json", "locales/fr.json"),
      lands("/srv/app/", "fr.json", "/srv/app/fr.json"),
      lands("/", "x.json", "/x.json"),
      lands("../shared/", "fr.json", "../shared/fr.json"),
      lands("./res/", "values/strings.xml", "./res/values/strings.xml"),
      lands("locales//", "fr.json", "locales//fr.json"),  // the user's path as written
      lands(".config/", "fr.json", ".config/fr.json"),    // the user's own hidden folder
      lands("locales/.x", "fr.json", "locales/.xfr.json"),
      refused("locales", "", noFile),
      refused("locales", "/fr.json", rooted),
      refused("locales", "../x.json", trailing),  // "locales.." is a name, Windows drops its dots
      refused("locales/", "", outside),
      refused("locales/", "../../x", outside),
      refused("locales/", "../escaped.json", outside),
      refused("locales/", "x/../..", outside),
      refused("locales/", "../localesfr.json", outside),
      refused("/srv/app/", "../../../srv/app/fr.json", outside),  // ".." never climbs, even to come back
      refused("../shared/", "../other/fr.json", outside),
      refused("", "..", outside),
      refused("", "../x", outside),
      refused("", ".", outside),
      refused("", "/etc/passwd", rooted),
      refused("", ".git", vcs),
      refused("", ".git/config", vcs),
      refused("", "VEXLAT.JSON", conf),
      refused("/w/app/", "vexlat.json", conf),
      refused("/w/app/", "x/../vexlat.json", conf),
      refused("../app/", "vexlat.json", conf),
      refused("locales/", "sub/.git/config", vcs),
      refused("vendor/lib/.git/", "config", vcs),  // the configured folder itself
  };
  expectRows(flat(), rows);
}

TEST(PullGuardTest, AndroidLayout) {
  const std::string res = "app/src/main/res/";
  Row main = lands(res, "strings.xml", res + "values/strings.xml");
  main.code = "en";
  main.main = true;
  Row chinese = lands("res/", "strings.xml", "res/values-zh/Hant/strings.xml");
  chinese.code = "zh/Hant";  // a code with "/" adds a level
  const auto withCode = [](Row row, std::string code) {
    row.code = std::move(code);
    return row;
  };
  const std::vector<Row> rows = {
      main,
      chinese,
      lands(res, "strings.xml", res + "values-fr/strings.xml"),
      lands(res, "sub/strings.xml", res + "values-fr/sub/strings.xml"),
      lands(res, "sub/../strings.xml", res + "values-fr/strings.xml"),
      refused(res, "../xml/network_security_config.xml", leavesLanguage),
      refused(res, "../values-de/strings.xml", leavesLanguage),
      refused(res, "..", outside),
      refused(res, "", leavesLanguage),
      refused(res, "../../AndroidManifest.xml", outside),
      refused(res, "../../../../../build.gradle", outside),
      refused(res, "AndroidManifest.xml", obeyed),
      refused("./", "../build.gradle", leavesLanguage),
      // The folder part comes from the service too: it may not move the folder.
      withCode(refused("res/", "strings.xml", outside), "/../../../x"),
      withCode(refused("res/", "strings.xml", outside), "fr/../../xml"),
      withCode(refused("res/", "strings.xml", leavesLanguage), "fr/../de"),
      withCode(refused("res/", "strings.xml", trailing), ".."),
      withCode(refused("res/", "strings.xml", colon), "fr:x"),
      withCode(refused("res/", "strings.xml", control), "fr\n"),
      withCode(refused("res/", "strings.xml", hidden), "fr/.x"),
  };
  expectRows(android(), rows);
}

TEST(PullGuardTest, CodeFirstLayouts) {
  Row noCode = refused("Resources/", "Localizable.strings", hidden);
  noCode.code = "";  // ".lproj"
  Row climbing = refused("Resources/", "Localizable.strings", outside);
  climbing.code = "../x";
  expectRows(ios(), {
                        lands("Resources/", "Localizable.strings", "Resources/fr.lproj/Localizable.strings"),
                        lands("./", "Localizable.strings", "./fr.lproj/Localizable.strings"),
                        refused("Resources/", "../Info.plist", leavesLanguage),
                        noCode,
                        climbing,
                    });
  expectRows(gettext(), {
                            lands("locales/", "messages.po", "locales/fr/LC_MESSAGES/messages.po"),
                            lands("locale/", "app.mo", "locale/fr/LC_MESSAGES/app.mo"),
                            refused("locales/", "../messages.po", leavesLanguage),
                            refused("locales/", "../../../messages.po", outside),
                        });
}

TEST(PullGuardTest, NamesTheFileAsSentWithItsLineBreaksEscaped) {
  const struct {
    std::string filename;
    std::string shown;
  } cases[] = {
      {"../\x1b[2Jx", "\"../\x1b[2Jx\""},  // the screen escapes what a terminal acts on
      {"a\nb\r\x0b\x0c", "\"a\\x0ab\\x0d\\x0b\\x0c\""},
      {"../a\xC2\x85" "b\xE2\x80\xA8" "c\xE2\x80\xA9", "\"../a\\xc2\\x85b\\u{2028}c\\u{2029}\""},
  };
  for (const auto& c : cases) {
    const auto place = GuardPullTarget("locales/", flat(), {"fr", "French", false}, c.filename);
    ASSERT_FALSE(place);
    EXPECT_TRUE(place.error().text.starts_with("Refusing to write the file " + c.shown + ": ")) << place.error().text;
    EXPECT_EQ(place.error().text.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace vexlat::service
