/*
 * Drives whole pulls and the record fetches against a shared sandbox service, and checks the
 * returned status, the files on disk, the reports heard and the requests logged. A typical test
 * calls configure() to fill the process-wide configuration, adds rules that replace some of the
 * sandbox's answers, runs Pull and then reads the working folder. Configuration, rules and log
 * outlive a single pull, so the fixture resets them for each test and the loops clear what their
 * next row must not inherit.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "internal/core/conf/conf.hpp"
#include "internal/core/service/service.hpp"
#include "tests/support/sandbox_process.hpp"

namespace vexlat::service {
namespace {

namespace fs = std::filesystem;
using testsupport::SandboxProcess;

constexpr const char* shopProject = "prj-5f2a91";  // en (main), fr, de, es

// Reads in binary, so that the bytes compare as written. A file that cannot be opened gives "", so
// a comparison with expected content fails rather than the helper.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Names of temporary files left anywhere below the working folder.
std::vector<std::string> leftoverTempFiles() {
  std::vector<std::string> out;
  // The iterator does not follow links to folders by default, so a link to "." such as one test
  // makes cannot send it round in circles.
  for (const auto& entry : fs::recursive_directory_iterator(".")) {
    if (entry.path().filename().string().starts_with(".tmp-")) out.push_back(entry.path().string());
  }
  return out;
}

// Gives each test an empty scratch folder, a fresh configuration and a sandbox without rules or
// log entries. The helpers build the export path once, so that rules and log checks name the same
// address.
class PullTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox().ClearRules();
    sandbox().ClearLog();
    // The configuration is a single instance per process; without the reset a test would pull with
    // the languages and folder of the one before.
    conf::ResetInstanceForTesting();
  }
  void TearDown() override { conf::ResetInstanceForTesting(); }

  static SandboxProcess& sandbox() { return SandboxProcess::Shared(); }
  static const std::string& base() { return sandbox().BaseUrl(); }

  // Configures a pull of `languages` of the shop project for the platform `code`,
  // its layout taken from the sandbox's catalogue as the setup would.
  void configure(const std::string& code, const std::string& translationsPath,
                 std::vector<domain::Language> languages) {
    // The key has to be set first, since fetching the platforms is itself a request to the
    // service.
    conf::SetApiKey("vexlat-demo-key");
    auto platforms = GetPlatforms(base());
    // A failed ASSERT in a helper returns from the helper only; the calling test goes on, with the
    // configuration half filled.
    ASSERT_TRUE(platforms) << platforms.error().text;
    for (const auto& platform : *platforms) {
      // A code the catalogue lacks leaves the platform's layout unset without any error here.
      if (platform.Code == code) conf::SetPlatformMetadata(platform);
    }
    conf::SetPlatform(code);
    conf::SetProjectId(shopProject);
    conf::SetTranslationsPath(translationsPath);
    conf::SetLanguages(std::move(languages));
    // Removes the platforms request, so that the log counts in the tests cover the pull alone.
    // Rules are left in place.
    sandbox().ClearLog();
  }

  // `true` marks the main language, whose Android folder has no suffix: en goes to values/, fr to
  // values-fr/.
  static std::vector<domain::Language> shopLanguages() {
    return {{"en", "English", true}, {"fr", "French", false}, {"de", "German", false}};
  }

  static std::string exportPath(const std::string& code, const std::string& platform) {
    return std::string("/api/codec/export/") + shopProject + "/" + code + "/" + platform;
  }

  // A rule answering one language's export with a CodecFile of our own.
  static void serveFile(const std::string& code, const std::string& platform, const std::string& codecJson) {
    // The codec JSON travels as a string inside the rule's own JSON, so its quotes and backslashes
    // need escaping: {"a":1} becomes {\"a\":1}. Nothing else is escaped, so the text must hold no
    // raw line breaks or other control characters.
    std::string escaped;
    for (char c : codecJson) {
      if (c == '"' || c == '\\') escaped.push_back('\\');
      escaped.push_back(c);
    }
    sandbox().AddRule(R"({"path": ")" + exportPath(code, platform) + R"(", "status": 200, "body": ")" + escaped +
                      "\"}");
  }

  // Constructed before SetUp, one per test. The tests name their files relative to it.
  testsupport::ScratchDir scratch_;
};

// The four rows run in the same scratch folder under different translation paths, so the files of
// one row are still there after the others.
TEST_F(PullTest, WritesEachPlatformsLayoutOverOneConnection) {
  const struct {
    const char* platform;
    const char* translationsPath;
    const char* mainFile;
    const char* otherFile;
    const char* start;  // how the file's content begins
  } rows[] = {
      {"android", "app/src/main/res/", "app/src/main/res/values/strings.xml",
       "app/src/main/res/values-fr/strings.xml", "<?xml"},
      {"ios", "Resources/", "Resources/en.lproj/Localizable.strings", "Resources/fr.lproj/Localizable.strings",
       "\"app_name\" = "},
      {"json", "locales/", "locales/en.json", "locales/fr.json", "{\n  \"app_name\""},
      {"gettext", "locale/", "locale/en/LC_MESSAGES/messages.po", "locale/fr/LC_MESSAGES/messages.po",
       "msgid \"\""},
  };
  for (const auto& row : rows) {
    // Starts each row without the platform and folder of the row before.
    conf::ResetInstanceForTesting();
    configure(row.platform, row.translationsPath, shopLanguages());
    auto status = Pull({}, {}, base());
    ASSERT_TRUE(status) << row.platform << ": " << status.error().text;
    for (const char* file : {row.mainFile, row.otherFile}) {
      ASSERT_TRUE(fs::is_regular_file(file)) << file;
      EXPECT_TRUE(readFile(file).starts_with(row.start)) << file;
      // Expects exactly rw-r--r-- (0644). The mask keeps the nine permission bits and leaves out
      // the set-id and sticky bits.
      EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    }
    const auto log = sandbox().Log();
    // One export for each of en, fr and de. The size is asserted because the entries are indexed
    // below.
    ASSERT_EQ(log.size(), 3u) << row.platform;
    EXPECT_EQ(log[1].path, exportPath("fr", row.platform));
    EXPECT_EQ(log[0].connection, log[2].connection) << row.platform << ": one connection for the whole pull";
  }
  EXPECT_NE(readFile("locales/fr.json").find("Bonjour"), std::string::npos);
  EXPECT_TRUE(leftoverTempFiles().empty());
}

TEST_F(PullTest, StopsAtTheFirstFailingLanguage) {
  configure("json", "locales/", shopLanguages());
  // Fails the middle language, so that one pull shows both sides: en before it is written, de
  // after it is never asked for.
  sandbox().AddRule(R"({"path": ")" + exportPath("fr", "json") + R"(", "status": 500})");
  auto status = Pull({}, {}, base());
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().text, "Unexpected status code: 500");
  EXPECT_TRUE(fs::is_regular_file("locales/en.json")) << "the first language's file stays";
  EXPECT_FALSE(fs::exists("locales/de.json"));
  const auto log = sandbox().Log();
  ASSERT_EQ(log.size(), 2u) << "the third language is never requested";
  EXPECT_EQ(log[1].path, exportPath("fr", "json"));
}

// The caller hears of each language before its request and of each file after
// its write, by the path it was written to, or that it was left as it was when
// it already held the bytes; a report that fails stops the pull.
TEST_F(PullTest, ReportsProgressAndEachFileWrittenOrLeftUnchanged) {
  configure("android", "res/", shopLanguages());
  std::vector<std::string> heard;
  PullReport report;
  report.Progress = [&](std::size_t index, std::size_t count, std::string_view code) {
    heard.push_back(std::to_string(index) + "/" + std::to_string(count) + " " + std::string(code));
  };
  report.Written = [&](std::string_view path) -> Status {
    // Checked inside the report, as a look after the pull could not tell whether the file was
    // there when the report came.
    EXPECT_TRUE(fs::is_regular_file(std::string(path))) << path << " is reported once written";
    heard.push_back("wrote " + std::string(path));
    return {};
  };
  ASSERT_TRUE(Pull({}, report, base()));
  EXPECT_EQ(heard, (std::vector<std::string>{"1/3 en", "wrote res/values/strings.xml", "2/3 fr",
                                             "wrote res/values-fr/strings.xml", "3/3 de",
                                             "wrote res/values-de/strings.xml"}));

  // Again, with the first file changed meanwhile: only that one is written.
  const std::string pulledFrench = readFile("res/values-fr/strings.xml");
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the pull compares it.
  std::ofstream("res/values/strings.xml") << "changed";
  heard.clear();
  report.Written = [&](std::string_view path) -> Status {
    heard.push_back("wrote " + std::string(path));
    return {};
  };
  // Set only for the second pull: in the first one nothing exists yet, so each file has to be
  // written.
  report.Unchanged = [&](std::string_view path) -> Status {
    heard.push_back("kept " + std::string(path));
    return {};
  };
  ASSERT_TRUE(Pull({}, report, base()));
  EXPECT_EQ(heard, (std::vector<std::string>{"1/3 en", "wrote res/values/strings.xml", "2/3 fr",
                                             "kept res/values-fr/strings.xml", "3/3 de",
                                             "kept res/values-de/strings.xml"}));
  EXPECT_TRUE(readFile("res/values/strings.xml").starts_with("<?xml"));
  // The report alone would not prove that the file kept its bytes.
  EXPECT_EQ(readFile("res/values-fr/strings.xml"), pulledFrench);

  // Either report failing stops the pull there.
  const auto failing = [&](const char* said) {
    // `said` is captured by value because the inner function is called after `failing` has
    // returned; a reference to the parameter would dangle by then.
    return [&heard, said](std::string_view path) -> Status {
      heard.push_back(said + std::string(path));
      return Fail("no one listens");
    };
  };
  const struct {
    bool changeFirst;  // the first file differs, so that it is written rather than kept
    // The order of the rows matters. In the first, the file is written before its report fails, so
    // the second finds the right bytes already there and hears "kept".
    const char* heard;
  } rows[] = {{true, "wrote res/values/strings.xml"}, {false, "kept res/values/strings.xml"}};
  for (const auto& row : rows) {
    if (row.changeFirst) std::ofstream("res/values/strings.xml") << "changed";
    heard.clear();
    sandbox().ClearLog();
    report.Written = failing("wrote ");
    report.Unchanged = failing("kept ");
    auto status = Pull({}, report, base());
    ASSERT_FALSE(status) << row.heard;
    EXPECT_EQ(status.error().text, "no one listens");
    EXPECT_EQ(heard, (std::vector<std::string>{"1/3 en", row.heard}));
    // Only the request for en: the failed report ends the pull before fr.
    EXPECT_EQ(sandbox().Log().size(), 1u) << "the next language is not requested";
  }
}

// The options choose the languages (in vexlat.json's order), try a request
// again as their policy says, and in a dry run judge each file without writing.
TEST_F(PullTest, FollowsItsOptions) {
  configure("android", "res/", shopLanguages());
  sandbox().AddRule(R"({"path": ")" + exportPath("de", "android") +
                    R"(", "status": 503, "times": 1, "headers": {"Retry-After": "0"}})");
  std::vector<std::string> heard;
  PullReport report;
  report.Progress = [&](std::size_t index, std::size_t count, std::string_view code) {
    heard.push_back(std::to_string(index) + "/" + std::to_string(count) + " " + std::string(code));
  };
  // The wait is left out of what is heard. The two numbers are the coming attempt and the total of
  // attempts: one retry allowed makes two attempts, so the only retry reads "2/2".
  report.Retrying = [&](std::string_view code, const Error& failure, int next, int most, std::chrono::milliseconds) {
    heard.push_back("again " + std::string(code) + " " + std::to_string(failure.httpStatus) + " " +
                    std::to_string(next) + "/" + std::to_string(most));
  };
  // In a dry run Placed comes before the content is judged and Written after it, so each language
  // is heard twice about its path.
  report.Placed = [&](std::string_view path) { heard.push_back("placed " + std::string(path)); };
  report.Written = [&](std::string_view path) -> Status {
    heard.push_back("judged " + std::string(path));
    return {};
  };
  // Asks for de before en to show that the configuration's order wins: en is reported as 1/2 and
  // de as 2/2, with fr left out of the count.
  const PullOptions dryRun{.languages = {"de", "en"}, .retry = {.retries = 1}, .dryRun = true};
  ASSERT_TRUE(Pull(dryRun, report, base()));
  EXPECT_EQ(heard, (std::vector<std::string>{"1/2 en", "placed res/values/strings.xml",
                                             "judged res/values/strings.xml", "2/2 de", "again de 503 2/2",
                                             "placed res/values-de/strings.xml", "judged res/values-de/strings.xml"}));
  EXPECT_FALSE(fs::exists("res")) << "a dry run makes nothing, not even a folder";

  // A code that vexlat.json lacks ends the pull before any request.
  sandbox().ClearLog();
  // "fr" is listed and comes first, yet nothing is requested for it, as the codes are all checked
  // before the first request.
  auto unknown = Pull({.languages = {"fr", "xx"}}, {}, base());
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().text, "vexlat.json lists no language \"xx\"");
  EXPECT_TRUE(sandbox().Log().empty());
}

// Covers both forms of having no language: a list that is empty, and no list at all. Either ends
// as a success without a request.
TEST_F(PullTest, RequestsNothingWithoutLanguages) {
  configure("json", "locales/", {});
  EXPECT_TRUE(Pull({}, {}, base()));
  conf::SetLanguages(std::nullopt);
  EXPECT_TRUE(Pull({}, {}, base()));
  EXPECT_TRUE(sandbox().Log().empty());
  EXPECT_FALSE(fs::exists("locales"));
}

TEST_F(PullTest, RefusesFileNamesThatLeaveTheTranslationsFolder) {
  // The empty name is refused as well, since it would leave no file to write below the folder.
  for (const char* name : {"../../x", "../escaped.json", "locales/../../up.json", ""}) {
    conf::ResetInstanceForTesting();
    configure("json", "locales/", {{"en", "English", true}});
    serveFile("en", "json", std::string(R"({"filename": ")") + name + R"(", "base64": "aGVsbG8="})");
    auto status = Pull({}, {}, base());
    ASSERT_FALSE(status) << name;
    // The message must quote the name as the service sent it, "" included.
    EXPECT_NE(status.error().text.find(std::string("\"") + name + "\""), std::string::npos) << status.error().text;
    // Each row adds a rule for the same address, and configure() does not clear rules, so the old
    // one must go before the next is added.
    sandbox().ClearRules();
  }
  EXPECT_FALSE(fs::exists("../escaped.json"));
  EXPECT_FALSE(fs::exists("up.json"));
  EXPECT_TRUE(leftoverTempFiles().empty());
}

// The file goes where the guard placed it: a ".." is never taken, so a link
// followed by ".." cannot lead elsewhere, and a link below the translations
// folder is never followed.
TEST_F(PullTest, WritesThroughThePathThatWasChecked) {
  // The link's target lies one level down in elsewhere/, so that a ".." behind the link has a
  // parent to reach there.
  fs::create_directories("elsewhere/deep");
  fs::create_directories("locales");
  fs::create_symlink(fs::absolute("elsewhere/deep"), "locales/shared");
  const struct {
    const char* filename;
    const char* error;
    // Where the file must not turn up. For the first row, the system would follow the link to
    // elsewhere/deep and climb to elsewhere/fr.json, while plain text handling of ".." would give
    // locales/fr.json.
    const char* notWritten;
  } rows[] = {
      {"shared/../fr.json",
       "Refusing to write the file \"shared/../fr.json\": its path holds a \".\" or \"..\" element, and a pull "
       "never climbs",
       "elsewhere/fr.json"},
      // A link below the translations folder is never followed, the user's own included.
      {"shared/fr.json",
       "Refusing to write the file \"locales/shared/fr.json\": \"locales/shared\" is a symbolic link, which is "
       "never followed",
       "elsewhere/deep/fr.json"},
      // A ".." never climbs above the translations folder, not even to come back.
      {"shared/../sub/../../locales/fr.json",
       "Refusing to write the file \"shared/../sub/../../locales/fr.json\": its path holds a \".\" or \"..\" "
       "element, and a pull never climbs",
       "elsewhere/locales/fr.json"},
  };
  for (const auto& row : rows) {
    conf::ResetInstanceForTesting();
    configure("json", "locales/", {{"fr", "French", false}});
    serveFile("fr", "json", std::string(R"({"filename": ")") + row.filename + R"(", "base64": "aGVsbG8="})");
    auto status = Pull({}, {}, base());
    ASSERT_FALSE(status) << row.filename;
    EXPECT_EQ(status.error().text, row.error);
    EXPECT_FALSE(fs::exists(row.notWritten)) << row.filename;
    // The second possible place, reached when ".." is cancelled against the name before it without
    // looking at the link.
    EXPECT_FALSE(fs::exists("locales/fr.json")) << row.filename;
    sandbox().ClearRules();
  }
}

// The whole project is the containing folder under "./": its repository's
// configuration and vexlat.json stay untouched, and the pull stops there.
TEST_F(PullTest, NeverWritesVersionControlDataOrTheConfiguration) {
  fs::create_directories(".git");
  std::ofstream(".git/config") << "[core]\n";
  for (const char* name : {".git/config", ".GIT/config", ".g\u200cit/config", "vexlat.json", "VexLat.json"}) {
    conf::ResetInstanceForTesting();
    configure("json", "./", {{"en", "English", true}, {"fr", "French", false}});
    // Only en gets the hostile name; fr would be answered normally, so its absence from the log
    // shows that the pull stopped.
    serveFile("en", "json", std::string(R"({"filename": ")") + name + R"(", "base64": "W2NvcmVdCnBhZ2VyPXg="})");
    auto status = Pull({}, {}, base());
    ASSERT_FALSE(status) << name;
    EXPECT_NE(status.error().text.find("Refusing to write the file"), std::string::npos) << status.error().text;
    EXPECT_EQ(sandbox().Log().size(), 1u) << name << ": the next language is not requested";
    sandbox().ClearRules();
  }
  // The working folder reached through links, the user's own or not.
  fs::create_directory_symlink(".", "here");
  fs::create_directory_symlink(fs::current_path(), "absolute");
  for (const std::string& path : {std::string("here/"), (fs::current_path() / "absolute/").string()}) {
    conf::ResetInstanceForTesting();
    configure("json", path, {{"en", "English", true}});
    serveFile("en", "json", R"({"filename": "vexlat.json", "base64": "W10="})");
    auto status = Pull({}, {}, base());
    ASSERT_FALSE(status) << path;
    // The same sentence is expected for both spellings of the folder, and it names the file as the
    // service sent it.
    EXPECT_EQ(status.error().text,
              "Refusing to write the file \"vexlat.json\": it would replace the configuration file vexlat.json");
    sandbox().ClearRules();
  }
  EXPECT_EQ(readFile(".git/config"), "[core]\n");
  EXPECT_FALSE(fs::exists("vexlat.json"));
  // Counts the entries of .git: only config may be there, so a new file of whatever name beside it
  // would be noticed too.
  EXPECT_EQ(std::distance(fs::directory_iterator(".git"), fs::directory_iterator()), 1);
  EXPECT_TRUE(leftoverTempFiles().empty());
}

// Everything below the working folder, for "nothing was created".
std::vector<std::string> everything() {
  // Sorted because the order in which a folder is walked is unspecified, and a failing comparison
  // should print the same list each time.
  std::vector<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(".")) out.push_back(entry.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Hostile answers through the whole pull: each refused with its sentence, the
// pull stopped, and nothing created, not even a folder.
TEST_F(PullTest, RefusesHostileAnswersAndCreatesNothing) {
  // These sentences are named once since many rows share them, and the rows hold references to
  // them, so they must be declared before the table and outlive it.
  const std::string climbs = "its path holds a \".\" or \"..\" element, and a pull never climbs";
  const std::string hidden = "it names a hidden file or folder";
  const std::string obeyed = "it names a file that build tools, package managers, shells, CI or editors run or obey";
  const std::string notTranslation = "only translation files are written (see FORMATS in vexlat(1))";
  const std::string aTest = "a test runner would run it as a test, story or benchmark (see FORMATS in vexlat(1))";
  const struct {
    const char* platform;
    const char* translationsPath;
    const char* filename;
    const std::string& why;
  } rows[] = {
      // The translations path without a final "/" and a flat layout: the
      // project root would be the language folder.
      {"json", "locales", "x/../src/index.js", climbs},
      {"json", "app/src/main/res", "x/../java/com/app/Main.kt", climbs},
      {"json", "locales\\", "x/../src/index.js", climbs},
      {"json", "locales/", "x/../../src/index.js", climbs},
      {"android", "app/src/main/res/", "../../java/com/app/Main.kt", climbs},
      // A "." from the user runs into the service's name.
      {"json", ".", "envrc", hidden},
      {"json", ".", "npmrc", hidden},
      {"json", ".", "github/workflows/x.yml", hidden},
      {"json", "dir/.", "envrc", hidden},
      {"json", "dir/.", "npmrc", hidden},
      {"json", "dir/.", "github/workflows/x.yml", hidden},
      // What tools load or run, below an ordinary translations folder.
      {"json", "locales/", "node_modules/x/index.js", notTranslation},
      {"json", "locales/", "x_test.go", notTranslation},
      {"json", "locales/", "BUILD", notTranslation},
      {"json", "locales/", "BUILD.bazel", notTranslation},
      {"json", "locales/", "meson.build", notTranslation},
      {"json", "locales/", "Package.swift", notTranslation},
      {"json", "locales/", "en.test.js", aTest},
      {"json", "locales/", "__pycache__/a.pyc", notTranslation},
      {"json", "locales/", "a.desktop", notTranslation},
      {"json", "locales/", "a.vbs", notTranslation},
      {"json", "locales/", "a.hta", notTranslation},
      {"json", "locales/", "a.lnk", notTranslation},
      {"json", "locales/", "a.scr", notTranslation},
      {"json", "locales/", "a.msi", notTranslation},
      {"json", "locales/", "a.reg", notTranslation},
      {"json", "locales/", "desktop.ini", obeyed},
      {"android", "app/src/main/res/", "sub/package.json", obeyed},
  };
  // Each row is a pull of its own with two languages, where the hostile answer is given to the
  // first.
  for (const auto& row : rows) {
    conf::ResetInstanceForTesting();
    configure(row.platform, row.translationsPath, {{"en", "English", true}, {"fr", "French", false}});
    serveFile("en", row.platform, std::string(R"({"filename": ")") + row.filename + R"(", "base64": "aGVsbG8="})");
    auto status = Pull({}, {}, base());
    // Joins folder and name for the failure messages, as the same file name occurs under several
    // folders.
    const std::string what = std::string(row.translationsPath) + " + " + row.filename;
    ASSERT_FALSE(status) << what;
    // The whole sentence is compared, so a name refused for a different reason than the row
    // expects fails the test.
    EXPECT_EQ(status.error().text, "Refusing to write the file \"" + std::string(row.filename) + "\": " + row.why)
        << what;
    EXPECT_EQ(sandbox().Log().size(), 1u) << what << ": the next language is not requested";
    // The configuration was filled in memory and nothing was saved, so the folder must still be
    // completely empty, temporary files and folders included.
    EXPECT_EQ(everything(), std::vector<std::string>{}) << what;
    sandbox().ClearRules();
  }
}

// With nothing in front of it, a name beginning with "/" would be used as an absolute path.
TEST_F(PullTest, RefusesAnAbsoluteNameUnderAnEmptyTranslationsPath) {
  configure("json", "", {{"en", "English", true}});
  // Points into the scratch folder, so that a file written there by mistake can be found by the
  // check and stays out of other folders.
  const std::string absolute = scratch_.Path() + "/absolute.json";
  serveFile("en", "json", R"({"filename": ")" + absolute + R"(", "base64": "aGVsbG8="})");
  ASSERT_FALSE(Pull({}, {}, base()));
  EXPECT_FALSE(fs::exists(absolute));
}

TEST_F(PullTest, WritesSubfoldersOfTheFileName) {
  configure("android", "res/", {{"fr", "French", false}});
  // Neither values-fr nor the "sub" below it exists yet, so the pull has to make both.
  serveFile("fr", "android", R"({"filename": "sub/strings.xml", "base64": "PHJlc291cmNlcy8+"})");
  ASSERT_TRUE(Pull({}, {}, base()));
  EXPECT_EQ(readFile("res/values-fr/sub/strings.xml"), "<resources/>");
}

TEST_F(PullTest, StopsOnANullFileOrAnEmptyContent) {
  configure("json", "locales/", {{"en", "English", true}, {"fr", "French", false}});
  // The answer is valid JSON and becomes an empty optional, so the failure comes from saving and
  // not from the request.
  serveFile("en", "json", "null");
  EXPECT_FALSE(Pull({}, {}, base()));
  EXPECT_EQ(sandbox().Log().size(), 1u);

  // The configuration of the first half still serves; only the rule is replaced, as the "null"
  // answer would otherwise remain for the same address.
  sandbox().ClearRules();
  serveFile("en", "json", R"({"filename": "en.json", "base64": ""})");
  auto status = Pull({}, {}, base());
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().text, "empty base64 input");
  // An empty content must fail rather than leave an empty translation file behind.
  EXPECT_FALSE(fs::exists("locales/en.json"));
  EXPECT_TRUE(leftoverTempFiles().empty());
}

TEST_F(PullTest, FailsWithTheConfigurationsError) {
  // Valid JSON, but an array. SetUp dropped the loaded configuration, so the pull has to read this
  // file, and it must fail before any request.
  std::ofstream("vexlat.json") << "[]";
  auto status = Pull({}, {}, base());
  ASSERT_FALSE(status);
  EXPECT_TRUE(sandbox().Log().empty());
}

// Adds nothing to the fixture; the separate name groups the tests that fetch records, most of
// which write no file.
class FetchTest : public PullTest {};

TEST_F(FetchTest, ReturnsTheServicesRecords) {
  // The API key is the only setting these fetches need; no project, platform or folder is
  // configured.
  conf::SetApiKey("vexlat-demo-key");
  auto version = GetLatestVersion(base());
  ASSERT_TRUE(version) << version.error().text;
  EXPECT_EQ(version->Minor, 12);

  auto projects = GetProjects(base());
  ASSERT_TRUE(projects) << projects.error().text;
  // An ASSERT, because the first element is read right after it; the same holds for the optional
  // list of languages.
  ASSERT_EQ(projects->size(), 3u);
  EXPECT_EQ((*projects)[0].Id, shopProject);
  ASSERT_TRUE((*projects)[0].Languages);
  EXPECT_TRUE((*(*projects)[0].Languages)[0].Main);

  auto platforms = GetPlatforms(base());
  ASSERT_TRUE(platforms) << platforms.error().text;
  ASSERT_EQ(platforms->size(), 4u);
  EXPECT_EQ((*platforms)[0].LangDirPrefix, "values");
}

TEST_F(FetchTest, GivesEmptyListsForEmptyAnswersAndErrorsForRefusals) {
  conf::SetApiKey("vexlat-demo-key");
  // One list comes as "[]" and the other as "null", and callers must get an empty list from both,
  // not an error.
  sandbox().AddRule(R"({"path": "/api/metadata/platforms", "status": 200, "body": "[]"})");
  sandbox().AddRule(R"({"path": "/api/cli/projects", "status": 200, "body": "null"})");
  auto platforms = GetPlatforms(base());
  ASSERT_TRUE(platforms);
  EXPECT_TRUE(platforms->empty());
  auto projects = GetProjects(base());
  ASSERT_TRUE(projects);
  EXPECT_TRUE(projects->empty());

  // The key is replaced between two requests of one process, and the next request must already
  // carry the new one.
  conf::SetApiKey("not-a-key");
  auto version = GetLatestVersion(base());
  ASSERT_FALSE(version);
  EXPECT_EQ(version.error().text, "Unauthorized status code: 401");
}

TEST_F(FetchTest, LimitedKeyIsForbiddenToExportOneProject) {
  // Set by hand instead of through configure(), which would put in the unrestricted key and the
  // shop project.
  conf::SetApiKey("vexlat-limited-key");
  conf::SetProjectId("prj-9e4417");
  conf::SetPlatform("json");
  conf::SetTranslationsPath("locales/");
  conf::SetLanguages(std::vector<domain::Language>{{"en", "English", true}});
  auto status = Pull({}, {}, base());
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().text, "Forbidden status code: 403");
}

// One request at a time or many at once, the pull ends the same: a failure the
// policy tries again is asked for again after its wait (while the others go
// on), each file is written and reported once, in the list's order, and a
// failure past the retries is the first failed language's.
TEST_F(PullTest, RetriesAndOrderAreTheSameWhateverTheNumberOfJobs) {
  const struct {
    const char* name;
    // 5 is more than the two requests allowed by one retry, so that row never reaches the normal
    // answer.
    int times;  // how many answers of "fr" fail with 503 before the normal one
    int retries;
    const char* error;  // "" when the pull succeeds
    // What four jobs report. In the failing row de is still written, while fr is missing.
    std::vector<std::string> reported;
    // Two in both rows: one failure and then the normal answer, or one failure and the single
    // retry failing as well.
    int frRequests;
  } rows[] = {
      {"one failure, tried again", 1, 2, "", {"locales/en.json", "locales/fr.json", "locales/de.json"}, 2},
      {"more failures than retries", 5, 1, "Unexpected status code: 503", {"locales/en.json", "locales/de.json"}, 2},
  };
  for (const auto& row : rows) {
    for (int jobs : {1, 4}) {
      SCOPED_TRACE(std::string(row.name) + ", jobs " + std::to_string(jobs));
      conf::ResetInstanceForTesting();
      // Without this the files of the previous round would be found unchanged, and since Unchanged
      // is not set here they would be missing from `reported`.
      fs::remove_all("locales");
      configure("json", "locales/", shopLanguages());
      sandbox().ClearRules();
      sandbox().AddRule(R"({"path": ")" + exportPath("fr", "json") + R"(", "status": 503, "body": "{}", "times": )" +
                        std::to_string(row.times) + "}");
      PullOptions options;
      options.jobs = jobs;
      // A short first delay keeps the four rounds quick.
      options.retry = {.retries = row.retries, .firstDelay = std::chrono::milliseconds(50)};
      std::vector<int> retriesTold;
      PullReport report;
      report.Retrying = [&](std::string_view code, const Error&, int next, int, std::chrono::milliseconds) {
        EXPECT_EQ(code, "fr");
        retriesTold.push_back(next);
      };
      std::vector<std::string> reported;
      report.Written = [&](std::string_view path) -> Status {
        reported.emplace_back(path);
        return {};
      };
      auto status = Pull(options, report, base());
      if (*row.error == '\0') {
        EXPECT_TRUE(status) << status.error().text;
      } else {
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().text, row.error);
      }
      // One at a time stops at the failure; many at once have written the rest meanwhile.
      std::vector<std::string> expected = row.reported;
      // Leaves only locales/en.json, as a single job stops at fr and never comes to de.
      if (jobs == 1 && *row.error != '\0') expected.resize(1);
      EXPECT_EQ(reported, expected);
      int frRequests = 0;
      // The comparison is made first and its result, 0 or 1, is added, which counts the requests
      // for fr.
      for (const auto& entry : sandbox().Log()) frRequests += entry.path == exportPath("fr", "json");
      EXPECT_EQ(frRequests, row.frRequests);
      // The second attempt is the only one announced in either row: in the first it succeeds, in
      // the second it uses up the one retry allowed.
      EXPECT_EQ(retriesTold, std::vector<int>{2});
      EXPECT_TRUE(leftoverTempFiles().empty());
    }
  }
}

}  // namespace
}  // namespace vexlat::service
