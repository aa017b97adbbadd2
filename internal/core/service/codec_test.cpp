#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "internal/core/conf/conf.hpp"
#include "internal/core/service/service.hpp"
#include "tests/support/sandbox_process.hpp"

namespace vexlat::service {
namespace {

namespace fs = std::filesystem;
using testsupport::SandboxProcess;

constexpr const char* shopProject = "prj-5f2a91";  // en (main), fr, de, es

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Names of temporary files left anywhere below the working folder.
std::vector<std::string> leftoverTempFiles() {
  std::vector<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(".")) {
    if (entry.path().filename().string().starts_with(".tmp-")) out.push_back(entry.path().string());
  }
  return out;
}

class PullTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox().ClearRules();
    sandbox().ClearLog();
    conf::ResetInstanceForTesting();
  }
  void TearDown() override { conf::ResetInstanceForTesting(); }

  static SandboxProcess& sandbox() { return SandboxProcess::Shared(); }
  static const std::string& base() { return sandbox().BaseUrl(); }

  // Configures a pull of `languages` of the shop project for the platform `code`,
  // its layout taken from the sandbox's catalogue as the setup would.
  void configure(const std::string& code, const std::string& translationsPath,
                 std::vector<domain::Language> languages) {
    conf::SetApiKey("vexlat-demo-key");
    auto platforms = GetPlatformsFrom(base());
    ASSERT_TRUE(platforms) << platforms.error().text;
    for (const auto& platform : *platforms) {
      if (platform.Code == code) conf::SetPlatformMetadata(platform);
    }
    conf::SetPlatform(code);
    conf::SetProjectId(shopProject);
    conf::SetTranslationsPath(translationsPath);
    conf::SetLanguages(std::move(languages));
    sandbox().ClearLog();
  }

  static std::vector<domain::Language> shopLanguages() {
    return {{"en", "English", true}, {"fr", "French", false}, {"de", "German", false}};
  }

  static std::string exportPath(const std::string& code, const std::string& platform) {
    return std::string("/api/codec/export/") + shopProject + "/" + code + "/" + platform;
  }

  // A rule answering one language's export with a CodecFile of our own.
  static void serveFile(const std::string& code, const std::string& platform, const std::string& codecJson) {
    std::string escaped;
    for (char c : codecJson) {
      if (c == '"' || c == '\\') escaped.push_back('\\');
      escaped.push_back(c);
    }
    sandbox().AddRule(R"({"path": ")" + exportPath(code, platform) + R"(", "status": 200, "body": ")" + escaped +
                      "\"}");
  }

  testsupport::ScratchDir scratch_;
};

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
    conf::ResetInstanceForTesting();
    configure(row.platform, row.translationsPath, shopLanguages());
    auto status = PullFrom(base());
    ASSERT_TRUE(status) << row.platform << ": " << status.error().text;
    for (const char* file : {row.mainFile, row.otherFile}) {
      ASSERT_TRUE(fs::is_regular_file(file)) << file;
      EXPECT_TRUE(readFile(file).starts_with(row.start)) << file;
      EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    }
    const auto log = sandbox().Log();
    ASSERT_EQ(log.size(), 3u) << row.platform;
    EXPECT_EQ(log[1].path, exportPath("fr", row.platform));
    EXPECT_EQ(log[0].connection, log[2].connection) << row.platform << ": one connection for the whole pull";
  }
  EXPECT_NE(readFile("locales/fr.json").find("Bonjour"), std::string::npos);
  EXPECT_TRUE(leftoverTempFiles().empty());
}

TEST_F(PullTest, StopsAtTheFirstFailingLanguage) {
  configure("json", "locales/", shopLanguages());
  sandbox().AddRule(R"({"path": ")" + exportPath("fr", "json") + R"(", "status": 500})");
  auto status = PullFrom(base());
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().text, "Unexpected status code: 500");
  EXPECT_TRUE(fs::is_regular_file("locales/en.json")) << "the first language's file stays";
  EXPECT_FALSE(fs::exists("locales/de.json"));
  const auto log = sandbox().Log();
  ASSERT_EQ(log.size(), 2u) << "the third language is never requested";
  EXPECT_EQ(log[1].path, exportPath("fr", "json"));
}

// The caller hears of each language before its request and of each file after
// its write, by the path it was written to; a report that fails stops the pull.
TEST_F(PullTest, ReportsProgressAndEachFileWritten) {
  configure("android", "res/", shopLanguages());
  std::vector<std::string> heard;
  PullReport report;
  report.Progress = [&](std::size_t index, std::size_t count, std::string_view code) {
    heard.push_back(std::to_string(index) + "/" + std::to_string(count) + " " + std::string(code));
  };
  report.Written = [&](std::string_view path) -> Status {
    EXPECT_TRUE(fs::is_regular_file(std::string(path))) << path << " is reported once written";
    heard.push_back("wrote " + std::string(path));
    return {};
  };
  ASSERT_TRUE(PullFrom(base(), report));
  EXPECT_EQ(heard, (std::vector<std::string>{"1/3 en", "wrote res/values/strings.xml", "2/3 fr",
                                             "wrote res/values-fr/strings.xml", "3/3 de",
                                             "wrote res/values-de/strings.xml"}));

  heard.clear();
  sandbox().ClearLog();
  report.Written = [&](std::string_view path) -> Status {
    heard.push_back("wrote " + std::string(path));
    return Fail("no one listens");
  };
  auto status = PullFrom(base(), report);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().text, "no one listens");
  EXPECT_EQ(heard, (std::vector<std::string>{"1/3 en", "wrote res/values/strings.xml"}));
  EXPECT_EQ(sandbox().Log().size(), 1u) << "the next language is not requested";
}

TEST_F(PullTest, RequestsNothingWithoutLanguages) {
  configure("json", "locales/", {});
  EXPECT_TRUE(PullFrom(base()));
  conf::SetLanguages(std::nullopt);
  EXPECT_TRUE(PullFrom(base()));
  EXPECT_TRUE(sandbox().Log().empty());
  EXPECT_FALSE(fs::exists("locales"));
}

TEST_F(PullTest, RefusesFileNamesThatLeaveTheTranslationsFolder) {
  for (const char* name : {"../../x", "../escaped.json", "locales/../../up.json", ""}) {
    conf::ResetInstanceForTesting();
    configure("json", "locales/", {{"en", "English", true}});
    serveFile("en", "json", std::string(R"({"filename": ")") + name + R"(", "base64": "aGVsbG8="})");
    auto status = PullFrom(base());
    ASSERT_FALSE(status) << name;
    EXPECT_NE(status.error().text.find(std::string("\"") + name + "\""), std::string::npos) << status.error().text;
    sandbox().ClearRules();
  }
  EXPECT_FALSE(fs::exists("../escaped.json"));
  EXPECT_FALSE(fs::exists("up.json"));
  EXPECT_TRUE(leftoverTempFiles().empty());
}

// The file goes where the guard placed it: a ".." after a link to elsewhere is
// taken lexically, and a link below the translations folder is never followed.
TEST_F(PullTest, WritesThroughThePathThatWasChecked) {
  fs::create_directories("elsewhere/deep");
  fs::create_directories("locales");
  fs::create_symlink(fs::absolute("elsewhere/deep"), "locales/shared");
  const struct {
    const char* filename;
    const char* written;
    const char* notWritten;
  } rows[] = {
      {"shared/../fr.json", "locales/fr.json", "elsewhere/fr.json"},
      // A link below the translations folder is never followed, the user's own included.
      {"shared/fr.json", nullptr, "elsewhere/deep/fr.json"},
  };
  for (const auto& row : rows) {
    conf::ResetInstanceForTesting();
    configure("json", "locales/", {{"fr", "French", false}});
    serveFile("fr", "json", std::string(R"({"filename": ")") + row.filename + R"(", "base64": "aGVsbG8="})");
    auto status = PullFrom(base());
    if (row.written == nullptr) {
      ASSERT_FALSE(status) << row.filename;
      EXPECT_EQ(status.error().text, "Refusing to write the file \"locales/shared/fr.json\": \"locales/shared\" "
                                     "is a symbolic link, which is never followed");
    } else {
      ASSERT_TRUE(status) << row.filename << ": " << status.error().text;
      EXPECT_EQ(readFile(row.written), "hello") << row.filename;
    }
    if (row.notWritten) {
      EXPECT_FALSE(fs::exists(row.notWritten)) << row.filename;
    }
    sandbox().ClearRules();
  }
  // A ".." never climbs above the translations folder, not even to come back.
  conf::ResetInstanceForTesting();
  configure("json", "locales/", {{"en", "English", true}});
  serveFile("en", "json", R"({"filename": "shared/../sub/../../locales/en.json", "base64": "aGVsbG8="})");
  ASSERT_FALSE(PullFrom(base()));
  EXPECT_FALSE(fs::exists("locales/en.json"));
  EXPECT_FALSE(fs::exists("elsewhere/locales/en.json"));
}

// The whole project is the containing folder under "./": its repository's
// configuration and vexlat.json stay untouched, and the pull stops there.
TEST_F(PullTest, NeverWritesVersionControlDataOrTheConfiguration) {
  fs::create_directories(".git");
  std::ofstream(".git/config") << "[core]\n";
  for (const char* name : {".git/config", ".GIT/config", ".g\u200cit/config", "vexlat.json", "VexLat.json"}) {
    conf::ResetInstanceForTesting();
    configure("json", "./", {{"en", "English", true}, {"fr", "French", false}});
    serveFile("en", "json", std::string(R"({"filename": ")") + name + R"(", "base64": "W2NvcmVdCnBhZ2VyPXg="})");
    auto status = PullFrom(base());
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
    auto status = PullFrom(base());
    ASSERT_FALSE(status) << path;
    EXPECT_EQ(status.error().text,
              "Refusing to write the file \"vexlat.json\": it would replace the configuration file vexlat.json");
    sandbox().ClearRules();
  }
  EXPECT_EQ(readFile(".git/config"), "[core]\n");
  EXPECT_FALSE(fs::exists("vexlat.json"));
  EXPECT_EQ(std::distance(fs::directory_iterator(".git"), fs::directory_iterator()), 1);
  EXPECT_TRUE(leftoverTempFiles().empty());
}

TEST_F(PullTest, RefusesAnAbsoluteNameUnderAnEmptyTranslationsPath) {
  configure("json", "", {{"en", "English", true}});
  const std::string absolute = scratch_.Path() + "/absolute.json";
  serveFile("en", "json", R"({"filename": ")" + absolute + R"(", "base64": "aGVsbG8="})");
  ASSERT_FALSE(PullFrom(base()));
  EXPECT_FALSE(fs::exists(absolute));
}

TEST_F(PullTest, WritesSubfoldersOfTheFileName) {
  configure("android", "res/", {{"fr", "French", false}});
  serveFile("fr", "android", R"({"filename": "sub/strings.xml", "base64": "PHJlc291cmNlcy8+"})");
  ASSERT_TRUE(PullFrom(base()));
  EXPECT_EQ(readFile("res/values-fr/sub/strings.xml"), "<resources/>");
}

TEST_F(PullTest, StopsOnANullFileOrAnEmptyContent) {
  configure("json", "locales/", {{"en", "English", true}, {"fr", "French", false}});
  serveFile("en", "json", "null");
  EXPECT_FALSE(PullFrom(base()));
  EXPECT_EQ(sandbox().Log().size(), 1u);

  sandbox().ClearRules();
  serveFile("en", "json", R"({"filename": "en.json", "base64": ""})");
  auto status = PullFrom(base());
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().text, "empty base64 input");
  EXPECT_FALSE(fs::exists("locales/en.json"));
  EXPECT_TRUE(leftoverTempFiles().empty());
}

TEST_F(PullTest, FailsWithTheConfigurationsError) {
  std::ofstream("vexlat.json") << "[]";
  auto status = PullFrom(base());
  ASSERT_FALSE(status);
  EXPECT_TRUE(sandbox().Log().empty());
}

class FetchTest : public PullTest {};

TEST_F(FetchTest, ReturnsTheServicesRecords) {
  conf::SetApiKey("vexlat-demo-key");
  auto version = GetLatestVersionFrom(base());
  ASSERT_TRUE(version) << version.error().text;
  EXPECT_EQ(version->Minor, 12);

  auto projects = GetProjectsFrom(base());
  ASSERT_TRUE(projects) << projects.error().text;
  ASSERT_EQ(projects->size(), 3u);
  EXPECT_EQ((*projects)[0].Id, shopProject);
  ASSERT_TRUE((*projects)[0].Languages);
  EXPECT_TRUE((*(*projects)[0].Languages)[0].Main);

  auto platforms = GetPlatformsFrom(base());
  ASSERT_TRUE(platforms) << platforms.error().text;
  ASSERT_EQ(platforms->size(), 4u);
  EXPECT_EQ((*platforms)[0].LangDirPrefix, "values");
}

TEST_F(FetchTest, GivesEmptyListsForEmptyAnswersAndErrorsForRefusals) {
  conf::SetApiKey("vexlat-demo-key");
  sandbox().AddRule(R"({"path": "/api/metadata/platforms", "status": 200, "body": "[]"})");
  sandbox().AddRule(R"({"path": "/api/cli/projects", "status": 200, "body": "null"})");
  auto platforms = GetPlatformsFrom(base());
  ASSERT_TRUE(platforms);
  EXPECT_TRUE(platforms->empty());
  auto projects = GetProjectsFrom(base());
  ASSERT_TRUE(projects);
  EXPECT_TRUE(projects->empty());

  conf::SetApiKey("not-a-key");
  auto version = GetLatestVersionFrom(base());
  ASSERT_FALSE(version);
  EXPECT_EQ(version.error().text, "Unauthorized status code: 401");
}

TEST_F(FetchTest, LimitedKeyIsForbiddenToExportOneProject) {
  conf::SetApiKey("vexlat-limited-key");
  conf::SetProjectId("prj-9e4417");
  conf::SetPlatform("json");
  conf::SetTranslationsPath("locales/");
  conf::SetLanguages(std::vector<domain::Language>{{"en", "English", true}});
  auto status = PullFrom(base());
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().text, "Forbidden status code: 403");
}

}  // namespace
}  // namespace vexlat::service
