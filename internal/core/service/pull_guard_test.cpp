#include "internal/core/service/pull_guard.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/core/service/pull_layouts_test.hpp"

namespace vexlat::service {
namespace {

using namespace std::string_literals;

// The reasons, as the error's end.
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
const std::string climbs = "its path holds a \".\" or \"..\" element, and a pull never climbs";
const std::string notTranslation = "only translation files are written (see FORMATS in vexlat(1))";

using testlayouts::Android;
using testlayouts::Flat;
using testlayouts::Gettext;
using testlayouts::Ios;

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
      refused("./", "x.sh", notTranslation),
      refused("./", "x.bash", notTranslation),
      refused("./", "x.zsh", notTranslation),
      refused("./", "x.fish", notTranslation),
      refused("./", "x.ps1", notTranslation),
      refused("./", "x.psm1", notTranslation),
      refused("./", "x.bat", notTranslation),
      refused("./", "x.cmd", notTranslation),
      refused("./", "x.com", notTranslation),
      refused("./", "x.exe", notTranslation),
      refused("./", "x.dll", notTranslation),
      refused("./", "x.so", notTranslation),
      refused("./", "x.dylib", notTranslation),
      refused("./", "x.jar", notTranslation),
      refused("./", "x.class", notTranslation),
      refused("./", "x.gradle", notTranslation),
      refused("./", "x.kts", notTranslation),
      refused("./", "x.mk", notTranslation),
      refused("./", "x.cmake", notTranslation),
      refused("./", "x.py", notTranslation),
      refused("./", "x.pl", notTranslation),
      refused("./", "scripts/x.SH", notTranslation),
      refused("./", "x.\xC5\xBFh", notTranslation),  // ".ſh"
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
      refused("./", "x/../.git/config", climbs),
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
      refused("./", "locales/../vexlat.json", climbs),
      refused("./", "sub/vexlat.json", conf),
      // Leaving the project.
      refused("./", "../build.gradle", climbs),
      refused("./", "../app/vexlat.json", climbs),
      refused("./", "", noFile),
      refused("./", "a/", noFile),
      refused("./", "a/..", climbs),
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
      lands("./", "git/fr.json", "./git/fr.json"),
      lands("./", "vexlat.json.po", "./vexlat.json.po"),
      lands("./", "myvexlat.json", "./myvexlat.json"),
      lands("./", "Makefile.json", "./Makefile.json"),
      lands("./", "makefiles.po", "./makefiles.po"),
      lands("./", "package.json.po", "./package.json.po"),
      lands("./", "fr.JSON", "./fr.JSON"),
      lands("./", "COM10.json", "./COM10.json"),
      lands("./", "console.json", "./console.json"),
      lands("./", "com.json", "./com.json"),
      lands("./", "fr~1.json", "./fr~1.json"),       // an extension of four
      lands("./", "abcdefg~1.po", "./abcdefg~1.po"),  // seven before "~"
      lands("./", "fr~a.po", "./fr~a.po"),
      lands("./", "\xE3\x83\x95\xE3\x82\xA1.json", "./\xE3\x83\x95\xE3\x82\xA1.json"),
      lands("./", "sub/fr.json", "./sub/fr.json"),
      lands("./", "a//b.json", "./a/b.json"),
      lands("./", "fr.json\xE2\x80\xA8.po", "./fr.json\xE2\x80\xA8.po"),  // shown escaped, harmless on disk
      // No climbing, not even to come back.
      refused("./", "shared/../fr.json", climbs),
      refused("./", "./a//b.json", climbs),
  };
  expectRows(Flat(), rows);
}

TEST(PullGuardTest, FlatLayoutInAFolder) {
  const std::vector<Row> rows = {
      lands("locales/", "fr.json", "locales/fr.json"),
      // No final "/": the file runs into the path's last name, in the working folder.
      lands("locales", "fr.json", "localesfr.json"),
      lands("locales", "vexlat.json", "localesvexlat.json"),
      lands("app/locales", "fr.json", "app/localesfr.json"),
      lands("", "fr.json", "fr.json"),
      refused("", "./a/./b.json", climbs),
      lands("locales/", "sub//fr.json", "locales/sub/fr.json"),
      refused("locales/", "shared/../fr.json", climbs),
      lands("/srv/app/", "fr.json", "/srv/app/fr.json"),
      lands("/", "x.json", "/x.json"),
      lands("../shared/", "fr.json", "../shared/fr.json"),
      lands("./res/", "values/strings.xml", "./res/values/strings.xml"),
      lands("locales//", "fr.json", "locales//fr.json"),  // the user's path as written
      lands(".config/", "fr.json", ".config/fr.json"),    // the user's own hidden folder
      // The user's last name and the service's first one make one element, judged whole.
      refused("locales/.x", "fr.json", hidden),
      refused("locales/.", "envrc", hidden),
      refused("locales/vexlat", ".json", conf),
      refused("locales/package", ".json", obeyed),
      lands("locales/x", "fr.json", "locales/xfr.json"),
      // "\\" in the user's path is a separator on every system.
      lands("locales\\", "fr.json", "locales/fr.json"),
      lands("app\\src\\main\\res\\", "fr.json", "app/src/main/res/fr.json"),
      lands("locales\\x", "fr.json", "locales/xfr.json"),
      refused(".git\\hooks\\", "pre-commit.json", vcs),
      refused("locales\\", "x/../../src/index.js", climbs),
      refused("locales", "", noFile),
      refused("locales", "/fr.json", rooted),
      refused("locales", "../x.json", climbs),
      refused("locales/", "", noFile),
      refused("locales/", "../../x", climbs),
      refused("locales/", "../escaped.json", climbs),
      refused("locales/", "x/../..", climbs),
      refused("locales/", "../localesfr.json", climbs),
      refused("/srv/app/", "../../../srv/app/fr.json", climbs),  // not even to come back
      refused("../shared/", "../other/fr.json", climbs),
      refused("", "..", climbs),
      refused("", "../x", climbs),
      refused("", ".", climbs),
      refused("", "/etc/passwd", rooted),
      refused("", ".git", vcs),
      refused("", ".git/config", vcs),
      refused("", "VEXLAT.JSON", conf),
      refused("/w/app/", "vexlat.json", conf),
      refused("/w/app/", "x/../vexlat.json", climbs),
      refused("../app/", "vexlat.json", conf),
      refused("locales/", "sub/.git/config", vcs),
      refused("vendor/lib/.git/", "config", vcs),  // the configured folder itself
  };
  expectRows(Flat(), rows);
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
      refused(res, "sub/../strings.xml", climbs),
      refused(res, "../xml/network_security_config.xml", climbs),
      refused(res, "../values-de/strings.xml", climbs),
      refused(res, "..", climbs),
      refused(res, "", noFile),
      refused(res, "../../AndroidManifest.xml", climbs),
      refused(res, "../../../../../build.gradle", climbs),
      refused(res, "AndroidManifest.xml", obeyed),
      refused("./", "../build.gradle", climbs),
      // The folder part comes from the service too: it may not move the folder.
      withCode(refused("res/", "strings.xml", climbs), "/../../../x"),
      withCode(refused("res/", "strings.xml", climbs), "fr/../../xml"),
      withCode(refused("res/", "strings.xml", climbs), "fr/../de"),
      withCode(refused("res/", "strings.xml", climbs), ".."),
      withCode(refused("res/", "strings.xml", climbs), "fr/."),
      withCode(refused("res/", "strings.xml", colon), "fr:x"),
      withCode(refused("res/", "strings.xml", control), "fr\n"),
      withCode(refused("res/", "strings.xml", hidden), "fr/.x"),
  };
  expectRows(Android(), rows);
}

TEST(PullGuardTest, CodeFirstLayouts) {
  Row noCode = refused("Resources/", "Localizable.strings", hidden);
  noCode.code = "";  // ".lproj"
  Row climbing = refused("Resources/", "Localizable.strings", climbs);
  climbing.code = "../x";
  expectRows(Ios(), {
                        lands("Resources/", "Localizable.strings", "Resources/fr.lproj/Localizable.strings"),
                        lands("./", "Localizable.strings", "./fr.lproj/Localizable.strings"),
                        refused("Resources/", "../Info.plist", climbs),
                        noCode,
                        climbing,
                    });
  expectRows(Gettext(), {
                            lands("locales/", "messages.po", "locales/fr/LC_MESSAGES/messages.po"),
                            lands("locale/", "app.mo", "locale/fr/LC_MESSAGES/app.mo"),
                            refused("locales/", "../messages.po", climbs),
                            refused("locales/", "../../../messages.po", climbs),
                        });
}

// The project root, or a folder of it, as the language folder: what lands
// there is a translation file and nothing else, whatever the layout.
TEST(PullGuardTest, OnlyTranslationFilesLand) {
  const std::vector<Row> rows = {
      // The root collapse: a path without a final "/" and a flat layout.
      refused("locales", "x/../src/index.js", climbs),
      refused("app/src/main/res", "x/../java/com/app/Main.kt", climbs),
      refused("locales\\", "x/../src/index.js", climbs),
      refused("locales/", "x/../../src/index.js", climbs),
      // What tools load by folder, whatever the extension.
      refused("./", "node_modules/left-pad/index.js", notTranslation),
      refused("./", "node_modules/x/fr.json", notTranslation),
      refused("./", "Node_Modules/x/fr.json", notTranslation),
      refused("./", "vendor/autoload.php", notTranslation),
      refused("./", "__pycache__/a.cpython-311.pyc", notTranslation),
      refused("./", "sub/__pycache__/fr.json", notTranslation),
      // What is no translation format: Go, Bazel, Meson, Swift, desktop
      // entries, Windows scripts, shortcuts and installers.
      refused("./", "x_test.go", notTranslation),
      refused("./", "BUILD", notTranslation),
      refused("./", "BUILD.bazel", notTranslation),
      refused("./", "WORKSPACE", notTranslation),
      refused("./", "meson.build", notTranslation),
      refused("./", "Package.swift", notTranslation),
      refused("./", "a.desktop", notTranslation),
      refused("./", "a.vbs", notTranslation),
      refused("./", "a.hta", notTranslation),
      refused("./", "a.lnk", notTranslation),
      refused("./", "a.scr", notTranslation),
      refused("./", "a.msi", notTranslation),
      refused("./", "a.reg", notTranslation),
      refused("./", "fr", notTranslation),
      refused("./", "fr.", trailing),
      lands("./", "fr.j\xC5\xBFon", "./fr.j\xC5\xBFon"),  // "ſ" folds to "s": the same folding as every table
      // The code formats' test, spec and configuration names.
      refused("./", "a.test.js", notTranslation),
      refused("./", "a.spec.ts", notTranslation),
      refused("./", "a_test.rb", notTranslation),
      refused("./", "test_fr.php", notTranslation),
      refused("./", "A.Test.MJS", notTranslation),
      refused("./", "webpack.config.js", notTranslation),
      refused("./", "vite.config.ts", notTranslation),
      refused("./", "jest.config.cjs", notTranslation),
      lands("./", "a.test.json", "./a.test.json"),  // not code: a runner reads no JSON by name
      lands("./", "test_fr.po", "./test_fr.po"),
      lands("./", "latest.js", "./latest.js"),
      // Tool files that use a translation format's extension.
      refused("./", "desktop.ini", obeyed),
      refused("./", "Desktop.INI", obeyed),
      refused("./", "tsconfig.app.json", obeyed),
      refused("./", "package-lock.json", obeyed),
      refused("./", "requirements.txt", obeyed),
      refused("./", "requirements-dev.txt", obeyed),
      refused("./", "rust-toolchain.toml", obeyed),
      refused("./", "docker-compose.override.yml", obeyed),
      refused("./", "compose.yaml", obeyed),
      refused("./", "action.yml", obeyed),
      refused("./", "Taskfile.yml", obeyed),
      refused("./", "gulpfile.js", obeyed),
      refused("./", "Gruntfile.cjs", obeyed),
      refused("./", "pubspec.yaml", obeyed),
      refused("./", "pytest.ini", obeyed),
      refused("./", "tox.ini", obeyed),
      refused("./", "Info.plist", obeyed),
      refused("./", "sub/Info.plist", obeyed),
      refused("./", "mkdocs.yml", obeyed),
      // Every translation format lands, in any case.
      lands("./", "fr.json5", "./fr.json5"),
      lands("./", "fr.XML", "./fr.XML"),
      lands("./", "Localizable.stringsdict", "./Localizable.stringsdict"),
      lands("./", "Localizable.xcstrings", "./Localizable.xcstrings"),
      lands("./", "fr.pot", "./fr.pot"),
      lands("./", "fr.mo", "./fr.mo"),
      lands("./", "fr.ftl", "./fr.ftl"),
      lands("./", "fr.yml", "./fr.yml"),
      lands("./", "fr.YAML", "./fr.YAML"),
      lands("./", "messages_fr.properties", "./messages_fr.properties"),
      lands("./", "Strings.fr.resx", "./Strings.fr.resx"),
      lands("./", "fr.resw", "./fr.resw"),
      lands("./", "fr.xlf", "./fr.xlf"),
      lands("./", "fr.xliff", "./fr.xliff"),
      lands("./", "fr.xmb", "./fr.xmb"),
      lands("./", "fr.xtb", "./fr.xtb"),
      lands("./", "app_fr.qm", "./app_fr.qm"),
      lands("./", "fr.csv", "./fr.csv"),
      lands("./", "fr.tsv", "./fr.tsv"),
      lands("./", "fr.ini", "./fr.ini"),
      lands("./", "fr.toml", "./fr.toml"),
      lands("./", "fr.txt", "./fr.txt"),
      lands("./", "fr_FR.lang", "./fr_FR.lang"),
      lands("./", "fr.plist", "./fr.plist"),
      lands("./", "fr.mjs", "./fr.mjs"),
      lands("./", "fr.cjs", "./fr.cjs"),
      lands("./", "lang/fr/messages.php", "./lang/fr/messages.php"),
      lands("./", "config/locales/fr.rb", "./config/locales/fr.rb"),
      lands("./", "vendors/fr.json", "./vendors/fr.json"),
  };
  expectRows(Flat(), rows);
}

// Windows opens a device for these names, with any extension, on any system
// where the project may be checked out.
TEST(PullGuardTest, WindowsDevicesAreRefusedEverywhere) {
  std::vector<Row> rows;
  for (std::string stem : {"COM0", "com5", "COM9", "LPT0", "lpt9", "COM\xC2\xB9", "COM\xC2\xB2", "LPT\xC2\xB3",
                           "CONIN$", "conout$", "Clock$", "CON", "nul", "AUX", "prn"}) {
    rows.push_back(refused("./", stem + ".json", device));
    rows.push_back(refused("./", stem + " .po", device));
    rows.push_back(refused("./", stem + "/fr.json", device));
  }
  for (std::string name : {"COM10.json", "LPT\xC2\xB9" "0.json", "COM\xC2\xB4.json", "CONIN.json", "clock.json",
                           "com.json", "console.json"}) {
    rows.push_back(lands("./", name, "./" + name));
  }
  expectRows(Flat(), rows);
}

// The default path the service offers is judged as the service's own part of
// a path would be.
TEST(PullGuardTest, JudgesTheServicesDefaultPath) {
  const struct {
    const char* path;
    bool offered;
  } rows[] = {
      {"app/src/main/res/", true}, {"Resources/", true}, {"locales/", true}, {"locale/", true},
      {"", true}, {"src/i18n", true}, {"a//b/", true},
      {".github/workflows/", false}, {"../x/", false}, {"/etc/", false}, {".git\\hooks\\", false},
      {"./", false}, {".", false}, {"a/./b/", false}, {"a/../b/", false}, {"locales\\", false},
      {".config/autostart/", false}, {"node_modules/x/", false}, {"vendor/", false}, {"C:/x/", false},
      {"GIT~1/", false}, {"con/", false}, {"Makefile/", false}, {"locales./", false}, {"a\n/", false},
  };
  for (const auto& row : rows) {
    const auto judged = GuardDefaultPath(row.path);
    EXPECT_EQ(judged.has_value(), row.offered) << "\"" << row.path << "\"";
    if (!judged) {
      EXPECT_TRUE(judged.error().text.starts_with("The default path ")) << judged.error().text;
    }
  }
}

// The guard's result carries the elements it judged, for the writer to walk.
TEST(PullGuardTest, CarriesTheElementsItJudged) {
  const auto place = GuardPullTarget("app/loc", Android(), {"zh/Hant", "Chinese", false}, "sub//strings.xml");
  ASSERT_TRUE(place) << place.error().text;
  EXPECT_EQ(place->containingFolder, "app/");
  EXPECT_EQ(place->elements, (std::vector<std::string>{"locvalues-zh", "Hant", "sub", "strings.xml"}));
  EXPECT_EQ(place->relativePath, "locvalues-zh/Hant/sub/strings.xml");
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
    const auto place = GuardPullTarget("locales/", Flat(), {"fr", "French", false}, c.filename);
    ASSERT_FALSE(place);
    EXPECT_TRUE(place.error().text.starts_with("Refusing to write the file " + c.shown + ": ")) << place.error().text;
    EXPECT_EQ(place.error().text.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace vexlat::service
