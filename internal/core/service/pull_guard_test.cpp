/*
 * Runs the pull guard's three functions over tables of paths and names, and pins both where a file
 * would land and the exact words of a refusal. Most tests build rows with lands and refused and
 * hand them to expectRows together with one layout; tests that vary the layout, or that check a
 * language folder or a default path, carry their own row type and loop. The reasons are constants
 * shared by the tables, so they also record which reason wins when a name breaks several rules. No
 * state passes between tests, and the cases are plain strings that need no project on disk.
 */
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
// Compared folded and at any depth, and after the join with the translations path:
// "locales/vexlat" followed by ".json" gets this reason, while "locales" followed by "vexlat.json"
// makes "localesvexlat.json" and lands.
const std::string conf = "it would replace the configuration file vexlat.json";
// Version-control names begin with a dot as well, so the tables fix an order between the two
// reasons: ".git/config" must report vcs, and ".github/workflows/ci.yml" must report this one. It
// also wins over the trailing dot, as ".git." shows.
const std::string hidden = "it names a hidden file or folder";
const std::string control = "its name holds a control character";
// Decided before the path is split into elements, so "..\\..\\escaped.json" reports the backslash
// and not a climb. This concerns the service's file name; a backslash in the user's translations
// path is turned into "/" and accepted.
const std::string backslash = "its name holds \"\\\", a separator on Windows";
const std::string colon = "its name holds \":\", a drive or a stream on Windows";
const std::string rooted = "it names a rooted path";
// Holds for folders as well as for the file: "fr./x.json" is refused like "fr.json ". A leading
// space is another matter and falls under the characters rule.
const std::string trailing = "a name in its path ends in a dot or a space";
// Judged ahead of the format and of the characters, so "CON" without an extension and
// "CONIN$.json" with its "$" both report a device.
const std::string device = "a name in its path is a device on Windows";
// The shape has limits on both sides of the dot. "abcdef~12.xml", with six characters before the
// "~" and three in the extension, gets this reason; "abcdefg~1.po" with seven before it, or
// "fr~1.json" with four in the extension, falls through to the characters reason, because "~" is
// in no accepted name.
const std::string shortName = "a name in its path has the shape of a Windows short name";
// Checked before the extension is: "Makefile" has no translation format either, yet it must report
// this reason, while "x.sh", which is on no list of names, reports notTranslation. It also wins
// over codeName, as "jest.config.cjs" shows beside "webpack.config.js".
const std::string obeyed = "it names a file that build tools, package managers, shells, CI or editors run or obey";
// Depends on the service's name alone. "locales" joined with an empty name would still read as a
// path to "locales", but the row expects this refusal; "a/" ends in a folder and is refused alike.
const std::string noFile = "it names no file";
// The path is refused as sent and not resolved first. "x/../.git/config" therefore reports the
// climb and not version-control data, and "shared/../fr.json" is refused although it would resolve
// to a harmless-looking "fr.json" in the same folder.
const std::string climbs = "its path holds a \".\" or \"..\" element, and a pull never climbs";
// Serves two rules: an extension that is no translation format ("x.py"), and a folder of code on
// the way. "node_modules/x/fr.json" gets this text although its own extension is accepted, so the
// extension alone does not explain a row that expects it.
const std::string notTranslation = "only translation files are written (see FORMATS in vexlat(1))";
const std::string characters =
    "a name in its path holds a character other than letters, marks, digits, \".\", \"_\", \"-\", \"+\", \"@\" and "
    "inner spaces";
const std::string notValues = "below res/ only Android's values and values-* folders are written";
// Counts the service's file name, not the layout's folders: "lang/fr/messages.php" is refused
// under the flat layout, while "messages.php" lands in "lang/fr/" when the layout itself makes the
// "fr" folder. It is reported before codeFolder, so "__tests__/fr.js" gives this text.
const std::string codeInAFolder =
    "a file in a code format is written in its language folder itself, so its name holds no \"/\"";
// Matched on the words of a name, not on substrings: "frSpec.js" splits at the capital and is
// refused, "latest_fr.js" and "fr-testing.js" land. Data formats are exempt, so "fr.test.json"
// lands too.
const std::string aTest = "a test runner would run it as a test, story or benchmark (see FORMATS in vexlat(1))";
// Reported before the folder and the language are judged: "+page.fr.js" below src/routes/ gives
// this reason and not codeFolder, and "middleware.js" for "fr" gives it although the name lacks
// the language as well.
const std::string codeName = "a framework or tool loads a file of that name by itself (see FORMATS in vexlat(1))";
// Unlike the hidden-name rule, this one reads the user's translations path too, and it applies to
// code formats alone: below "test/locales/" the file "fr.js" is refused and "fr.json" lands.
const std::string codeFolder =
    "a framework or test runner loads the code below one of its folders (see FORMATS in vexlat(1))";
// The code's parts must appear as whole words, next to each other and in order. For "zh-CN",
// "app_zh_CN.ts" and "appZhCn.ts" land, while "app_CN_zh.ts" and "app_zh.ts" are refused; for
// "fr", "fresh.js" does not count.
const std::string otherLanguage =
    "a file in a code format names its language in its name or its language folder (see FORMATS in vexlat(1))";
// A value refused before its request: the whole text.
const std::string badCode =
    "a language code is 1 to 8 letters, then parts of 1 to 8 letters or digits, each after \"-\", \"_\", \"+\", "
    "\"@\" or \".\"";
// Builds the complete error, not its end. It starts with "Refusing the ", which is what makes
// expectRows compare it without the usual file prefix. The code must be passed the way the error
// shows it, so a line break is written here as a backslash followed by x0a.
std::string refusedCode(const std::string& code) { return "Refusing the language code \"" + code + "\": " + badCode; }

using testlayouts::Android;
using testlayouts::CodeFolder;
using testlayouts::Flat;
using testlayouts::Gettext;
using testlayouts::Ios;

// One file the service names: where it lands (the containing folder followed
// by the cleaned path below it), or the reason it is refused.
struct Row {
  // Kept as the user wrote it, apart from backslashes: a leading "/", a "..", a doubled "/" or a
  // hidden folder in it is expected back unchanged in lands, as in "../shared/" or "locales//".
  std::string translationsPath;
  std::string filename;
  std::string lands;       // empty when refused
  std::string refusal{};   // the error's end when refused, or its whole text when it is a value's ("Refusing the ...")
  // The default suits the file names in the tables, many of which contain "fr" because code
  // formats must name their language. A test for another language sets this field on a finished
  // row, since lands and refused take no code.
  std::string code = "fr";
  // Decides the folder under the Android layout: the main language gets "values/", another one
  // "values-" and its code. The flat tables do not depend on it.
  bool main = false;
};

// Leaves refusal empty, and that emptiness is the signal expectRows uses to expect a landing.
Row lands(std::string path, std::string name, std::string where) { return {path, name, where}; }
// The reason must not be empty, or the row would turn into one that expects a landing at an empty
// path.
Row refused(std::string path, std::string name, std::string why) { return {path, name, "", why}; }

// Guards each row under one layout and compares the outcome in full. The checks are EXPECTs with
// continue rather than ASSERTs, so one wrong row does not hide the results of those after it; what
// identifies the row in the log is the text in what, as the table has no row numbers.
void expectRows(const domain::Platform& layout, const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    const domain::Language language{row.code, "Language", row.main};
    const auto place = GuardPullTarget(row.translationsPath, layout, language, row.filename);
    const std::string what = "\"" + row.translationsPath + "\" + code \"" + row.code + "\" + \"" + row.filename + "\"";
    if (row.refusal.empty()) {
      // The streamed message is evaluated only when the check fails, which is exactly when the
      // result holds an error. Reading error() outside such a message would need its own test of
      // place first.
      EXPECT_TRUE(place) << what << ": " << place.error().text;
      // The next lines dereference place, so a row that was wrongly refused has to stop here.
      if (!place) continue;
      // Joining both parts checks the cut between them as well as the name: for "app/locales" and
      // "fr.json" the guard returns "app/" and "localesfr.json", and together they must read
      // "app/localesfr.json".
      EXPECT_EQ(place->containingFolder + place->relativePath, row.lands) << what;
      EXPECT_TRUE(row.lands.starts_with(place->containingFolder)) << what;
      continue;
    }
    EXPECT_FALSE(place) << what << " landed in " << place->containingFolder << place->relativePath;
    // A file that landed by mistake carries no error, so the text comparisons below must be
    // skipped for it.
    if (place) continue;
    std::string shown;  // the name as sent, its line breaks escaped
    // Repeats just the two escapes the rows need. Other control characters, such as the tab, DEL
    // and NUL rows, are expected raw in the message. Wrapping the character in a std::string gives
    // both branches a common type and keeps a NUL byte, which a C string would end at.
    for (char c : row.filename) shown += c == '\n' ? "\\x0a" : c == '\r' ? "\\x0d" : std::string(1, c);
    // Tells the two kinds of refusal apart by their opening words. A bad language code is reported
    // about the code and does not mention the file, so the prefix with the file name must not be
    // added; the reason constants above do not begin this way.
    if (row.refusal.starts_with("Refusing the ")) {
      EXPECT_EQ(place.error().text, row.refusal) << what;
      continue;
    }
    // Compares the whole message, so a changed word, quote or separator in the guard's text fails
    // the tables, not just a different verdict.
    EXPECT_EQ(place.error().text, "Refusing to write the file \"" + shown + "\": " + row.refusal) << what;
  }
}

// The project root as the translations folder: the whole project is then in
// reach, its build files, CI and editor settings and repository included.
TEST(PullGuardTest, FlatLayoutAtTheProjectRoot) {
  // Some literals are split or suffixed for a reason. A hex escape takes in every hex digit that
  // follows it, so the Kelvin sign must end its literal before "age.json" or the "a" would join
  // the escape. The NUL row needs the s suffix: as a C string it would end at "fr.json", a name
  // that lands.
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
      lands("./", "messages_fr.php", "./messages_fr.php"),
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
      refused("./", "fr~1.json", characters),  // not a short name, but no name holds "~"
      refused("./", "abcdefg~1.po", characters),
      lands("./", "\xE3\x83\x95\xE3\x82\xA1.json", "./\xE3\x83\x95\xE3\x82\xA1.json"),
      lands("./", "sub/fr.json", "./sub/fr.json"),
      lands("./", "a//b.json", "./a/b.json"),
      refused("./", "fr.json\xC2\xB6.po", characters),  // U+00B6, a punctuation mark
      // No climbing, not even to come back.
      refused("./", "shared/../fr.json", climbs),
      refused("./", "./a//b.json", climbs),
  };
  // The flat layout adds no folder, so the file name follows "./" directly and the rows test the
  // name rules on their own. With "./" the containing folder is "./" itself, which is why the
  // expected paths keep it.
  expectRows(Flat(), rows);
}

// Pins how the two halves of the path are treated differently. An absolute or climbing
// translations path is the user's choice and lands, as "/srv/app/" and "../shared/" do, while the
// same shapes in the service's file name are refused.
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
      lands("app\\src\\main\\res\\", "values/fr.json", "app/src/main/res/values/fr.json"),
      refused("app\\src\\main\\res\\", "fr.json", notValues),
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
  // Version-control data is the exception to the user's freedom: "vendor/lib/.git/" is refused
  // although the service sent only "config", whereas the user's own ".config/" is accepted.
  expectRows(Flat(), rows);
}

// The layout puts a folder between the translations path and the file, so a file name that climbs
// would reach a sibling resource folder first. The rows show that it is refused for the climb
// itself, before the rule on values folders is asked.
TEST(PullGuardTest, AndroidLayout) {
  const std::string res = "app/src/main/res/";
  // The code is "en", yet the expected folder is "values/" and not "values-en/": for the main
  // language the prefix stands alone.
  Row main = lands(res, "strings.xml", res + "values/strings.xml");
  main.code = "en";
  main.main = true;
  // The code goes into the folder name unchanged, "+" included, giving "values-b+sr+Latn". That is
  // why "+" has to be accepted both in a code and in the characters of a name.
  Row serbian = lands("res/", "strings.xml", "res/values-b+sr+Latn/strings.xml");
  serbian.code = "b+sr+Latn";
  // Takes the row by value and returns the changed copy, so it can wrap a refused call inside the
  // initializer list. The code appears twice in such a row: raw, as the guard receives it, and
  // inside refusedCode, as the error shows it. The two differ for the line break alone.
  const auto withCode = [](Row row, std::string code) {
    row.code = std::move(code);
    return row;
  };
  // The file name in the rows with a bad code is a plain "strings.xml", so the refusal can come
  // from nothing but the code. Unchecked, "fr/../../xml" would make "values-fr/../../xml", which
  // leaves res/ by way of the folder part.
  const std::vector<Row> rows = {
      main,
      serbian,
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
      // The folder part comes from the service too: a code is a code, so it cannot move the folder.
      withCode(refused("res/", "strings.xml", refusedCode("/../../../x")), "/../../../x"),
      withCode(refused("res/", "strings.xml", refusedCode("fr/../../xml")), "fr/../../xml"),
      withCode(refused("res/", "strings.xml", refusedCode("zh/Hant")), "zh/Hant"),
      withCode(refused("res/", "strings.xml", refusedCode("..")), ".."),
      withCode(refused("res/", "strings.xml", refusedCode("fr:x")), "fr:x"),
      withCode(refused("res/", "strings.xml", refusedCode("fr\\x0a")), "fr\n"),
      // Below res/, only values folders: a file name may not choose another resource type.
      refused(res, "../xml/x.xml", climbs),
  };
  expectRows(Android(), rows);
}

// Here the code opens the folder name, with no prefix in front of it, so a bad code would itself
// decide what the first folder is.
TEST(PullGuardTest, CodeFirstLayouts) {
  // An empty code would leave ".lproj" as the folder, a hidden name. The expected text is the
  // code's all the same, because the language's values are judged before the joined path.
  Row noCode = refused("Resources/", "Localizable.strings", refusedCode(""));
  noCode.code = "";  // ".lproj"
  // The code would give a folder that starts with "..". The row expects the code's own error and
  // not the climbs reason, which is kept for the file name.
  Row climbing = refused("Resources/", "Localizable.strings", refusedCode("../x"));
  climbing.code = "../x";
  expectRows(Ios(), {
                        lands("Resources/", "Localizable.strings", "Resources/fr.lproj/Localizable.strings"),
                        lands("./", "Localizable.strings", "./fr.lproj/Localizable.strings"),
                        refused("Resources/", "../Info.plist", climbs),
                        noCode,
                        climbing,
                    });
  // This layout makes two folders, "fr/LC_MESSAGES/". The three ".." of the last row would undo
  // both and "locales/" too, ending in the working folder; the single ".." of the row before would
  // stay below "locales/" and is refused just the same.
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
  // Neighbouring rows often differ in one detail that decides them. "vendor/autoload.php" is
  // refused and "vendors/fr.json" lands, because folder names are compared whole; "fr.test.js" is
  // refused and "a.test.json" lands, because the test words matter for code alone; "fr" is refused
  // for having no extension.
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
      refused("./", "fr.test.js", aTest),
      refused("./", "fr.spec.ts", aTest),
      refused("./", "fr_test.rb", aTest),
      refused("./", "test_fr.php", aTest),
      refused("./", "Fr.Test.MJS", aTest),
      refused("./", "webpack.config.js", codeName),
      refused("./", "vite.config.ts", codeName),
      refused("./", "jest.config.cjs", obeyed),
      lands("./", "a.test.json", "./a.test.json"),  // not code: a runner reads no JSON by name
      lands("./", "test_fr.po", "./test_fr.po"),
      lands("./", "latest_fr.js", "./latest_fr.js"),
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
      refused("./", "lang/fr/messages.php", codeInAFolder),
      lands("./", "vendors/fr.json", "./vendors/fr.json"),
  };
  expectRows(Flat(), rows);
}

// Each element holding the service's bytes is made of letters, marks, digits,
// ".", "_", "-", "+", "@" and inner spaces: no CI marker, no shell or URL syntax.
TEST(PullGuardTest, NamesHoldOnlyTheCharactersOfNames) {
  // A space is accepted between other characters only: "fr FR.json" lands and " fr.json" is
  // refused for its characters. Bytes that are not valid UTF-8 get this reason as well, not one of
  // their own. Letters of other scripts and combining marks pass, so the rule is not an ASCII
  // list.
  expectRows(Flat(), {
                         refused("locales/", "##vso[task.setvariable variable=BASH_ENV]x.json", characters),
                         refused("locales/", "x;rm -rf.json", characters),
                         refused("locales/", "a=b.json", characters),
                         refused("locales/", "it's.json", characters),
                         refused("locales/", "[x].json", characters),
                         refused("locales/", " fr.json", characters),
                         refused("locales/", "fr$.json", characters),
                         refused("locales/", "fr\xEF\xBC\x83.json", characters),  // U+FF03 fullwidth "#"
                         refused("locales/", "fr\xE2\x80\x8B.json", characters),  // U+200B
                         refused("locales/", "fr\xFF.json", characters),             // no UTF-8
                         refused("loc(x)", "fr.json", characters),  // the user's last name runs into the service's
                         lands("locales/", "fr FR.json", "locales/fr FR.json"),
                         lands("locales/", "sr@latin+x_y-z.json", "locales/sr@latin+x_y-z.json"),
                         lands("locales/", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7.json",
                               "locales/\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7.json"),  // Arabic letters
                         lands("locales/", "e\xCC\x81t\xC3\xA9\xD9\xA3.json",
                               "locales/e\xCC\x81t\xC3\xA9\xD9\xA3.json"),  // a mark, an Arabic-Indic digit
                         lands("my (old) locales/", "fr.json", "my (old) locales/fr.json"),  // the user's own
                     });
}

// The real layouts of the frameworks land.
TEST(PullGuardTest, TheRealLayoutsLand) {
  // Uses its own row type because the layout changes from row to row, and holds landings alone. It
  // guards against rules that grow too strict: "global.json" and "project.json" must land below
  // "locales/fr/", and "messages.php" needs no "fr" in its name when the layout's folder is "fr".
  const struct {
    domain::Platform layout;
    std::string path;
    std::string code;
    // Its effect depends on the layout: the Android row for the main "en" lands in "values/",
    // while the main "Base" of the iOS row still gets its code in the folder, "Base.lproj".
    bool main;
    std::string filename;
    std::string lands;
  } rows[] = {
      {Android(), "app/src/main/res/", "b+sr+Latn", false, "strings.xml",
       "app/src/main/res/values-b+sr+Latn/strings.xml"},
      {Android(), "app/src/main/res/", "en", true, "strings.xml", "app/src/main/res/values/strings.xml"},
      {Ios(), "Resources/", "zh-Hans", false, "Localizable.strings", "Resources/zh-Hans.lproj/Localizable.strings"},
      {Ios(), "Resources/", "Base", true, "Main.strings", "Resources/Base.lproj/Main.strings"},
      {Gettext(), "locale/", "sr@latin", false, "x.po", "locale/sr@latin/LC_MESSAGES/x.po"},
      {Flat(), "src/main/resources/", "fr_CA", false, "messages_fr_CA.properties",
       "src/main/resources/messages_fr_CA.properties"},
      {Flat(), "config/locales/", "fr", false, "fr.yml", "config/locales/fr.yml"},
      {CodeFolder(), "lang/", "fr", false, "messages.php", "lang/fr/messages.php"},
      {CodeFolder(), "lang/", "pt-BR", false, "validation.php", "lang/pt-BR/validation.php"},
      {Flat(), "lang/", "fr", false, "fr.json", "lang/fr.json"},
      {Flat(), "lib/l10n/", "en", true, "app_en.arb", "lib/l10n/app_en.arb"},
      {CodeFolder(), "locales/", "fr", false, "translation.json", "locales/fr/translation.json"},
      {CodeFolder(), "locales/", "fr", false, "global.json", "locales/fr/global.json"},
      {CodeFolder(), "locales/", "fr", false, "project.json", "locales/fr/project.json"},
      {Flat(), "Properties/", "fr", false, "Resources.fr.resx", "Properties/Resources.fr.resx"},
      {Flat(), "translations/", "zh-CN", false, "app_zh_CN.ts", "translations/app_zh_CN.ts"},
      {CodeFolder(), "_locales/", "fr", false, "messages.json", "_locales/fr/messages.json"},
      {Flat(), "src/locales/", "cy", false, "cy.js", "src/locales/cy.js"},  // Welsh, not Cypress
      {Flat(), "src/i18n/", "de", false, "de.ts", "src/i18n/de.ts"},
      {Flat(), "app/javascript/locales/", "fr", false, "fr.js", "app/javascript/locales/fr.js"},
      {Flat(), "src/locales/", "fr", false, "stories-fr.js", "src/locales/stories-fr.js"},  // a news app
      {Flat(), "config/locales/", "fr", false, "fr.yml", "config/locales/fr.yml"},
  };
  for (const auto& row : rows) {
    const auto place = GuardPullTarget(row.path, row.layout, {row.code, "Language", row.main}, row.filename);
    // An ASSERT ends the test at the first layout that is refused, unlike expectRows, because the
    // next line reads the value of place.
    ASSERT_TRUE(place) << row.lands << ": " << place.error().text;
    EXPECT_EQ(place->containingFolder + place->relativePath, row.lands);
  }
}

// Before any request: the language code and the layout's fields in use have the shapes of a
// code and of one folder, and make no folder that a file could not land in.
TEST(PullGuardTest, ValuesOfTheServiceHaveTheirShapes) {
  // Each of these copies changes one field of a layout that is otherwise accepted, so a refusal
  // can be traced to that field. "xml" is a well-formed folder name; it is refused below res/
  // only, and the same layout passes for "locales/".
  domain::Platform xmlPrefix = Android();
  xmlPrefix.LangDirPrefix = "xml";
  // The prefix is in use for the main language as well as for the others, so both of its rows
  // expect the same refusal.
  domain::Platform deepPrefix = Android();
  deepPrefix.LangDirPrefix = "a/b/c";
  domain::Platform deepSuffix = Ios();
  deepSuffix.LangDirSuffix = "lproj/x";
  // The suffix is judged as a name of its own, before it is joined to a code, so the error names
  // lang_dir_suffix and its value and not the folder it would have made.
  domain::Platform climbingSuffix = Ios();
  climbingSuffix.LangDirSuffix = "..";
  // Contains an accepted separator, but the field has to equal one of the five listed values as a
  // whole. Letting it through would put an additional folder "x" between prefix and code.
  domain::Platform wideSeparator = Android();
  wideSeparator.LangDirSeparator = "/x/";
  // Refused for "fr" and accepted for the main "en", whose folder does not use the separator. A
  // field that is not in use is not judged.
  domain::Platform hashSeparator = Android();
  hashSeparator.LangDirSeparator = "#";
  // Shows why the joined folder is judged and not just the field: with the code it becomes
  // "node_modules-fr" and passes, while the main language gets plain "node_modules" and is
  // refused. The error then names the language folder, as the field itself has a valid shape.
  domain::Platform toolPrefix = Android();
  toolPrefix.LangDirPrefix = "node_modules";
  // A leading dot fits the shape of one folder name, so the prefix passes its own check and the
  // refusal comes from the folder, with the reason for hidden names.
  domain::Platform hiddenPrefix = Android();
  hiddenPrefix.LangDirPrefix = ".github";
  const std::string oneName =
      "it is one folder name, of letters, marks, digits, \".\", \"_\", \"-\", \"+\", \"@\" and inner spaces";
  const struct {
    domain::Platform layout;
    std::string path;
    std::string code;
    bool main;
    // Holds the whole error, because three kinds of opening occur here: the language code, a
    // layout field and the language folder.
    std::string refusal;  // empty: accepted
  } rows[] = {
      // Codes.
      {Flat(), "locales/", "fr", false, ""},
      {Flat(), "locales/", "zh-Hant-TW", false, ""},
      {Flat(), "locales/", "es-419", false, ""},
      {Flat(), "locales/", "en_US.UTF-8", false, ""},
      {Flat(), "locales/", "ca@valencia", false, ""},
      {Flat(), "locales/", "Base", false, ""},
      {Flat(), "locales/", "x-klingon", false, ""},
      {Flat(), "locales/", "a/b", false, refusedCode("a/b")},
      {Flat(), "locales/", "", false, refusedCode("")},
      {Flat(), "locales/", "419", false, refusedCode("419")},
      {Flat(), "locales/", "abcdefghi", false, refusedCode("abcdefghi")},
      {Flat(), "locales/", "fr-", false, refusedCode("fr-")},
      {Flat(), "locales/", "fr--x", false, refusedCode("fr--x")},
      {Flat(), "locales/", "fr-abcdefghi", false, refusedCode("fr-abcdefghi")},
      {Flat(), "locales/", "fr x", false, refusedCode("fr x")},
      {Flat(), "locales/", "##vso[x]", false, refusedCode("##vso[x]")},
      {Flat(), "locales/", "fr\xC3\xA9", false, refusedCode("fr\xC3\xA9")},
      // The layout's fields, where they are used.
      {Android(), "res/", "fr", false, ""},
      {deepPrefix, "res/", "fr", false,
       "Refusing the platform's lang_dir_prefix \"a/b/c\": " + oneName},
      {deepPrefix, "res/", "fr", true, "Refusing the platform's lang_dir_prefix \"a/b/c\": " + oneName},
      {deepSuffix, "Resources/", "fr", false, "Refusing the platform's lang_dir_suffix \"lproj/x\": " + oneName},
      {climbingSuffix, "Resources/", "fr", false, "Refusing the platform's lang_dir_suffix \"..\": " + oneName},
      {wideSeparator, "res/", "fr", false,
       "Refusing the platform's lang_dir_separator \"/x/\": a separator is \"\", \"-\", \"_\", \".\" or \"/\""},
      {hashSeparator, "res/", "fr", false,
       "Refusing the platform's lang_dir_separator \"#\": a separator is \"\", \"-\", \"_\", \".\" or \"/\""},
      {hashSeparator, "res/", "en", true, ""},  // the main language's folder is the prefix alone
      {Gettext(), "locale/", "fr", false, ""},   // "/": the folder part's two folders
      {xmlPrefix, "app/src/main/res/", "en", true,
       "Refusing the language folder \"xml/\": below res/ only Android's values and values-* folders are written"},
      {xmlPrefix, "app/src/main/res/", "fr", false,
       "Refusing the language folder \"xml-fr/\": below res/ only Android's values and values-* folders are written"},
      {xmlPrefix, "locales/", "fr", false, ""},  // not below res/
      {toolPrefix, "locales/", "fr", false, ""},  // "node_modules-fr" is no such folder
      {toolPrefix, "locales/", "en", true,
       "Refusing the language folder \"node_modules/\": only translation files are written (see FORMATS in "
       "vexlat(1))"},
      {hiddenPrefix, "locales/", "en", true,
       "Refusing the language folder \".github/\": it names a hidden file or folder"},
      {Flat(), "locales/", "fr", false, ""},
  };
  for (const auto& row : rows) {
    const domain::Language language{row.code, "Language", row.main};
    const auto judged = GuardLanguageFolder(row.path, row.layout, language);
    if (row.refusal.empty()) {
      EXPECT_TRUE(judged) << row.code << ": " << judged.error().text;
      continue;
    }
    // Has to be an ASSERT, since the following line reads the error, which an accepted value does
    // not have.
    ASSERT_FALSE(judged) << row.refusal;
    EXPECT_EQ(judged.error().text, row.refusal);
    // The guard of a file refuses it the same way.
    const auto place = GuardPullTarget(row.path, row.layout, language, "strings.xml");
    ASSERT_FALSE(place) << row.refusal;
    // The file guard must pass the value's error on word for word, without its own "Refusing to
    // write the file" in front. The rows of expectRows that hold a whole text depend on this.
    EXPECT_EQ(place.error().text, row.refusal);
  }
}

// The formats that are code: no test, no name or folder a framework loads, the
// language named, and tool files where their tools read them.
TEST(PullGuardTest, CodeFormatsAndToolFilesWhereTheyAreRead) {
  // Needed where the default "fr" would hide the point of a row. With the code "test", the name
  // "test.js" does name its language, so the row proves that the test-word rule still applies.
  const auto as = [](Row row, std::string code) {
    row.code = std::move(code);
    return row;
  };
  // All rows use the flat layout, so a language folder such as "locales/fr/" is part of the user's
  // path here. The tool files come in pairs: "global.json" is refused in the working folder and
  // lands in "locales/". The path "app/../" counts as the working folder for this check, although
  // a landing below "app/../locales/" keeps its spelling.
  expectRows(Flat(), {
      // Test runners collect them by their words.
      refused("src/locales/", "fr-test.js", aTest),
      refused("src/locales/", "test-fr.js", aTest),
      as(refused("src/locales/", "test.js", aTest), "test"),
      refused("src/locales/", "fr.stories.js", aTest),
      refused("src/locales/", "fr.story.mjs", aTest),
      refused("src/locales/", "frSpec.js", aTest),
      refused("src/locales/", "fr_spec.rb", aTest),
      refused("src/locales/", "fr.bench.ts", aTest),
      refused("src/locales/", "fr.benchmark.ts", aTest),
      refused("src/locales/", "fr.cy.js", aTest),
      refused("src/locales/", "fr.e2e.ts", aTest),
      refused("src/locales/", "frTests.php", aTest),
      refused("src/locales/", "fr.specs.cjs", aTest),
      lands("src/locales/", "stories-fr.js", "src/locales/stories-fr.js"),
      lands("src/locales/", "fr-testing.js", "src/locales/fr-testing.js"),
      lands("src/locales/", "fr.test.json", "src/locales/fr.test.json"),  // JSON: no runner collects it
      // Folders whose code is loaded, also in the user's path.
      refused("src/locales/", "__tests__/fr.js", codeInAFolder),
      refused("test/locales/", "fr.js", codeFolder),
      refused("src/__mocks__/", "fr.js", codeFolder),
      refused("cypress/support/", "fr.js", codeFolder),
      refused("config/initializers/", "zz_vexlat_fr.rb", codeFolder),
      refused("wp-content/mu-plugins/", "fr.php", codeFolder),
      refused("lib/tasks/", "fr.rb", codeFolder),
      refused("app/models/", "fr.rb", codeFolder),
      refused("pages/api/", "fr.js", codeFolder),
      refused("src/routes/", "fr.js", codeFolder),
      refused("config/locales/", "fr.rb", codeFolder),  // Laravel loads config/ wholesale
      refused("server/i18n/", "fr.ts", codeFolder),
      refused("features/step_definitions/", "fr.rb", codeFolder),
      lands("test/locales/", "fr.json", "test/locales/fr.json"),  // not code
      lands("src/spectrum/", "fr.js", "src/spectrum/fr.js"),
      // Names that frameworks load.
      refused("src/locales/", "middleware.fr.js", codeName),
      as(refused("src/", "middleware.js", codeName), "fr"),
      refused("./", "instrumentation.fr.ts", codeName),
      refused("src/", "setupProxy.fr.js", codeName),
      refused("src/routes/fr/", "+page.fr.js", codeName),
      refused("src/locales/", "+fr.js", codeName),
      refused("src/locales/", "hooks.server.fr.js", codeName),
      refused("app/fr/", "route.ts", codeName),
      refused("src/app/fr/", "page.fr.js", codeName),
      refused("locales/", "gatsby-fr.js", codeName),
      refused("db/", "seeds.fr.rb", codeName),
      refused("locales/", "fr.config.js", codeName),
      lands("locales/fr/", "route.fr.ts", "locales/fr/route.fr.ts"),  // not below app/
      // The language, in the file's words or its language folder.
      refused("src/locales/", "messages.js", otherLanguage),
      refused("src/locales/", "fresh.js", otherLanguage),
      refused("src/locales/", "de.js", otherLanguage),
      lands("src/locales/", "messages_fr.js", "src/locales/messages_fr.js"),
      lands("src/locales/", "messagesFr.ts", "src/locales/messagesFr.ts"),
      as(lands("translations/", "app_zh_CN.ts", "translations/app_zh_CN.ts"), "zh-CN"),
      as(lands("translations/", "appZhCn.ts", "translations/appZhCn.ts"), "zh-CN"),
      as(refused("translations/", "app_CN_zh.ts", otherLanguage), "zh-CN"),
      as(refused("translations/", "app_zh.ts", otherLanguage), "zh-CN"),
      refused("src/locales/", "fr/fr.js", codeInAFolder),
      // Tool files where their tools read them.
      refused("./", "global.json", obeyed),
      refused("./", "project.json", obeyed),
      refused("./", "renovate.json5", obeyed),
      refused("./", "app.json", obeyed),
      lands("locales/", "global.json", "locales/global.json"),
      lands("locales/fr/", "project.json", "locales/fr/project.json"),
      lands("app/../locales/", "renovate.json", "app/../locales/renovate.json"),
      refused("app/../", "global.json", obeyed),  // the working folder, spelled otherwise
      refused("./", "jest.config.json", obeyed),
      refused("./", "vcpkg.json", obeyed),
      refused("./", "lefthook.yaml", obeyed),
      refused("./", "mkdocs.yaml", obeyed),
      refused("./", "cloudbuild.json", obeyed),
      refused("./", "phpunit.dist.xml", obeyed),
      refused("./", "serverless.yml", obeyed),
      refused("./", "bunfig.toml", obeyed),
      refused("./", "mise.toml", obeyed),
      refused("locales/", "mise.toml", obeyed),
      refused("./", "appsettings.Development.json", obeyed),
      refused("./", "goreleaser.yaml", obeyed),
      refused("./", "environment.yaml", obeyed),
      refused("./", "dev-requirements.txt", obeyed),
      refused("./", "package.yaml", obeyed),
      refused("src/main/resources/", "application.properties", obeyed),
      refused("src/main/resources/", "application-prod.yml", obeyed),
      refused("src/main/resources/", "bootstrap.yml", obeyed),
      refused("src/main/resources/", "log4j2.xml", obeyed),
      refused("src/main/resources/", "logback.xml", obeyed),
      refused("src/test/resources/", "logback-test.xml", obeyed),
      refused("src/main/resources/", "log4j.properties", obeyed),
      refused("src/main/resources/", "jndi.properties", obeyed),
      refused("src/main/resources/", "META-INF/persistence.xml", obeyed),
      refused("src/main/resources/config/", "application.yml", obeyed),
      refused("config/", "application.yml", obeyed),
      refused("config/", "database.yml", obeyed),
      refused("config/", "packages/fr.yaml", obeyed),
      lands("src/main/resources/i18n/", "application.properties", "src/main/resources/i18n/application.properties"),
      lands("src/main/resources/", "messages.properties", "src/main/resources/messages.properties"),
      lands("config/locales/", "database.yml", "config/locales/database.yml"),
  });
}

// Windows opens a device for these names, with any extension, on any system
// where the project may be checked out.
TEST(PullGuardTest, WindowsDevicesAreRefusedEverywhere) {
  // The table is generated: fifteen stems in three forms make 45 refusals, and near misses that
  // must not be caught follow.
  std::vector<Row> rows;
  // The mixed case of the stems tests the folding. The superscript one, two and three stand in for
  // digits, and the bytes are written out because they lie outside ASCII.
  for (std::string stem : {"COM0", "com5", "COM9", "LPT0", "lpt9", "COM\xC2\xB9", "COM\xC2\xB2", "LPT\xC2\xB3",
                           "CONIN$", "conout$", "Clock$", "CON", "nul", "AUX", "prn"}) {
    rows.push_back(refused("./", stem + ".json", device));
    // Windows drops spaces before the extension, so "CON .po" opens the same device as "CON.po".
    // The stem has to be trimmed before it is compared.
    rows.push_back(refused("./", stem + " .po", device));
    // As a folder the bare stem is the whole element, with no extension to cut off, and the file
    // below it is an ordinary one.
    rows.push_back(refused("./", stem + "/fr.json", device));
  }
  // Each name is one step from a device: "COM10" has a digit too many, "com" has none, and "CONIN"
  // and "clock" lack the "$". A comparison by prefix would refuse them wrongly.
  for (std::string name : {"COM10.json", "CONIN.json", "clock.json", "com.json", "console.json"}) {
    rows.push_back(lands("./", name, "./" + name));
  }
  // Not devices, but no name holds a superscript or an accent alone.
  rows.push_back(refused("./", "LPT\xC2\xB9" "0.json", characters));
  // The character here differs from the superscript two and three by its last byte alone, so this
  // row fails if the device check looks at the first byte only. The name is still refused, but for
  // its characters.
  rows.push_back(refused("./", "COM\xC2\xB4.json", characters));
  expectRows(Flat(), rows);
}

// The default path the service offers is judged as the service's own part of
// a path would be.
TEST(PullGuardTest, JudgesTheServicesDefaultPath) {
  // No file name takes part, so the folder has to stand on its own, and the verdicts are stricter
  // than for a path the user typed: "config/locales/" is not offered here, though "fr.yml" lands
  // in it elsewhere in these tests. A missing final "/" or a doubled one does not matter, as
  // "src/i18n" and "a//locales/" show.
  const struct {
    const char* path;
    bool offered;
  } rows[] = {
      {"app/src/main/res/", true}, {"Resources/", true}, {"locales/", true}, {"locale/", true},
      {"src/i18n", true}, {"a//locales/", true}, {"src/main/resources/", true}, {"lib/l10n/", true},
      {"_locales/", true}, {"public/locales/", true}, {"lang/", true}, {"translations/", true}, {"po/", true},
      {"Properties/", true}, {"Assets/Localization/", true},
      // Its last folder is none that frameworks keep translations in, or a framework loads the code of one.
      {"", false}, {"a//b/", false}, {"config/initializers/", false}, {"test/", false}, {"spec/support/", false},
      {"wp-content/mu-plugins/", false}, {"src/", false}, {"app/", false}, {"test/locales/", false},
      {"config/locales/", false}, {"pages/locales/", false}, {"lib/tasks/locales/", false},
      {"x##vso[task.setvariable]/locales/", false},
      {".github/workflows/", false}, {"../x/", false}, {"/etc/", false}, {".git\\hooks\\", false},
      {"./", false}, {".", false}, {"a/./b/", false}, {"a/../b/", false}, {"locales\\", false},
      {".config/autostart/", false}, {"node_modules/x/", false}, {"vendor/", false}, {"C:/x/", false},
      {"GIT~1/", false}, {"con/", false}, {"Makefile/", false}, {"locales./", false}, {"a\n/", false},
  };
  for (const auto& row : rows) {
    const auto judged = GuardDefaultPath(row.path);
    // Only the verdict is pinned for each path, not which rule gave it, so a path that breaks
    // several rules does not fix their order.
    EXPECT_EQ(judged.has_value(), row.offered) << "\"" << row.path << "\"";
    if (!judged) {
      // Checks just the opening of the message, which must speak of the default path and not of a
      // file or a language code.
      EXPECT_TRUE(judged.error().text.starts_with("The default path ")) << judged.error().text;
    }
  }
}

// The guard's result carries the elements it judged, for the writer to walk.
TEST(PullGuardTest, CarriesTheElementsItJudged) {
  // One call that exercises both joins and the cleaning: "loc" has no "/" after it and runs into
  // the code, the layout adds its second folder, and the doubled "/" in the file name leaves an
  // empty element that must vanish.
  const auto place = GuardPullTarget("app/loc", Gettext(), {"zh-Hant", "Chinese", false}, "sub//strings.po");
  ASSERT_TRUE(place) << place.error().text;
  // The path is cut at its last "/", so "loc" is not part of the containing folder; it belongs to
  // the first element below it.
  EXPECT_EQ(place->containingFolder, "app/");
  EXPECT_EQ(place->elements, (std::vector<std::string>{"loczh-Hant", "LC_MESSAGES", "sub", "strings.po"}));
  // Must equal the elements joined by "/". If the two could differ, a writer that walks the
  // elements would not reach the path that was judged and reported.
  EXPECT_EQ(place->relativePath, "loczh-Hant/LC_MESSAGES/sub/strings.po");
}

// Covers the escapes that expectRows does not reproduce: vertical tab and form feed, and the line
// breaks beyond ASCII. U+0085 is shown as its two bytes and U+2028 as a code point, so the two
// notations are both pinned. The escape character stays raw.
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
    // Compares the opening only, because the cases are refused for different reasons: two of them
    // climb and the other holds control characters. The colon after the quoted name makes sure
    // that nothing was cut off or added at its end.
    EXPECT_TRUE(place.error().text.starts_with("Refusing to write the file " + c.shown + ": ")) << place.error().text;
    // A raw line break would let the sent name begin a new line in the output, so the whole
    // message is searched and not just the name.
    EXPECT_EQ(place.error().text.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace vexlat::service
