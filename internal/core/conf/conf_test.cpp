#include "internal/core/conf/conf.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

namespace vexlat::conf {
namespace {

namespace fs = std::filesystem;

// Every test runs in a fresh working directory with an empty store, as a new process would.
class ConfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "vexlat-conf-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::current_path(dir_);
    ResetInstanceForTesting();
  }
  void TearDown() override {
    ResetInstanceForTesting();
    fs::current_path(previous_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  static void writeConf(const std::string& text) { std::ofstream("vexlat.json", std::ios::binary) << text; }
  static std::string readConf() {
    std::ifstream in("vexlat.json", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path previous_;
  fs::path dir_;
};

TEST_F(ConfTest, ConfErrorText) {
  EXPECT_EQ((ConfError{.Code = 0, .Message = "Config file not found"}).Error(), "0 - Config file not found");
  EXPECT_EQ((ConfError{.Code = -12, .Message = ""}).Error(), "-12 - ");
}

TEST_F(ConfTest, NoFileGivesAnEmptyCachedRecord) {
  auto missing = ConfFromFile();
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "0 - Config file not found");
  auto exists = ConfExists();
  ASSERT_TRUE(exists);
  EXPECT_FALSE(*exists);

  auto first = Instance();
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)->ApiKey, "");
  EXPECT_FALSE((*first)->Languages.has_value());

  writeConf(R"({"api_key":"late"})");  // appears too late to be seen
  auto second = Instance();
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, *first);
  EXPECT_EQ((*second)->ApiKey, "");
}

TEST_F(ConfTest, FileIsReadOnceWithTheReadingRules) {
  writeConf(" {\"API_KEY\":\" key \",\"Project_Id\":\"p\",\"extra\":[1],\n"
            "\"platform_metadata\":{\"DEFAULT_PATH\":\"locales/\"}}\n");
  auto c = Instance();
  ASSERT_TRUE(c) << c.error().text;
  EXPECT_EQ((*c)->ApiKey, " key ");
  EXPECT_EQ((*c)->ProjectId, "p");
  EXPECT_EQ((*c)->PlatformMetadata.DefaultPath, "locales/");
  writeConf(R"({"api_key":"changed"})");
  auto again = Instance();
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)->ApiKey, " key ");
}

TEST_F(ConfTest, BadFileCachesNothingAndIsReadAgain) {
  const char* bad[] = {"", "{} {}", "[]", R"({"api_key":1})", "{\"api_key\":\"a\"", "null x"};
  for (const char* text : bad) {
    writeConf(text);
    auto first = Instance();
    ASSERT_FALSE(first) << text;
    EXPECT_FALSE(first.error().text.empty());
    auto second = Instance();
    ASSERT_FALSE(second) << text;
    EXPECT_EQ(second.error().text, first.error().text);
  }
  writeConf(R"({"api_key":"fixed"})");
  auto fixed = Instance();
  ASSERT_TRUE(fixed) << fixed.error().text;
  EXPECT_EQ((*fixed)->ApiKey, "fixed");
}

TEST_F(ConfTest, OnlyARegularFileOfSaneSizeIsRead) {
  const std::string valid = R"({"api_key":"linked"})";
  const struct {
    const char* name;
    std::function<void()> make;
    const char* error;  // null: the file is read
  } rows[] = {
      // Would block the lock forever: no one writes to it.
      {"fifo", [] { ASSERT_EQ(::mkfifo("vexlat.json", 0600), 0); }, "vexlat.json is not a regular file"},
      // Would fill the memory.
      {"link to /dev/zero", [] { fs::create_symlink("/dev/zero", "vexlat.json"); },
       "vexlat.json is not a regular file"},
      {"folder", [] { fs::create_directory("vexlat.json"); }, "vexlat.json is not a regular file"},
      {"2 MiB file", [] { writeConf(R"({"api_key":"x"})" + std::string(2 << 20, ' ')); },
       "vexlat.json is larger than 1 MiB"},
      {"sparse 4 GiB file", [] { writeConf("{}"); fs::resize_file("vexlat.json", std::uintmax_t{4} << 30); },
       "vexlat.json is larger than 1 MiB"},
      {"1 MiB file", [] { writeConf(R"({"api_key":"linked"})" + std::string((1 << 20) - 20, ' ')); }, nullptr},
      {"link to a regular file", [&] {
         std::ofstream("real.json") << valid;
         fs::create_symlink("real.json", "vexlat.json");
       }, nullptr},
  };
  for (const auto& row : rows) {
    ResetInstanceForTesting();
    std::error_code ec;
    fs::remove_all("vexlat.json", ec);
    fs::remove("real.json", ec);
    row.make();
    auto read = Instance();
    if (row.error == nullptr) {
      ASSERT_TRUE(read) << row.name << ": " << read.error().text;
      EXPECT_EQ((*read)->ApiKey, "linked") << row.name;
      continue;
    }
    ASSERT_FALSE(read) << row.name;
    EXPECT_EQ(read.error().text, row.error) << row.name;
    // Nothing was cached: once the file is mended, it is read.
    fs::remove_all("vexlat.json");
    writeConf(valid);
    auto mended = Instance();
    ASSERT_TRUE(mended) << row.name << ": " << mended.error().text;
    EXPECT_EQ((*mended)->ApiKey, "linked") << row.name;
  }
}

TEST_F(ConfTest, SettersStartARecordAndNeverTouchTheFile) {
  writeConf(R"({"api_key":"from file","project_id":"file project"})");
  SetApiKey("typed");
  auto c = Instance();
  ASSERT_TRUE(c);
  EXPECT_EQ((*c)->ApiKey, "typed");
  EXPECT_EQ((*c)->ProjectId, "");  // never merged with the file
  EXPECT_EQ(readConf(), R"({"api_key":"from file","project_id":"file project"})");

  SetProjectId("p");
  SetLanguages(std::vector<domain::Language>{{"en", "English", true}});
  SetPlatform("web");
  domain::Platform platform;
  platform.Code = "web";
  platform.HasLangDir = true;
  SetPlatformMetadata(platform);
  SetTranslationsPath(" locales/ ");
  auto same = Instance();
  ASSERT_TRUE(same);
  EXPECT_EQ(*same, *c);
  EXPECT_EQ((*c)->ProjectId, "p");
  EXPECT_EQ((*c)->Languages->size(), 1u);
  EXPECT_EQ((*c)->Platform, "web");
  EXPECT_TRUE((*c)->PlatformMetadata.HasLangDir);
  EXPECT_EQ((*c)->TranslationsPath, " locales/ ");
}

TEST_F(ConfTest, SaveWritesTheOwnerOnlyFileAndKeepsTheRecord) {
  SetApiKey("k");
  SetLanguages(std::nullopt);
  auto c = Instance();
  ASSERT_TRUE(c);
  ASSERT_TRUE((*c)->SaveToFile());
  std::string text = readConf();
  EXPECT_TRUE(text.starts_with("{\n  \"api_key\": \"k\",\n  \"project_id\": \"\",\n  \"languages\": null,\n"))
      << text;
  EXPECT_EQ(text.back(), '}');
  struct stat st {};
  ASSERT_EQ(::stat("vexlat.json", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  ResetInstanceForTesting();
  auto loaded = Instance();
  ASSERT_TRUE(loaded);
  EXPECT_EQ((*loaded)->ApiKey, "k");
}

TEST_F(ConfTest, FailedSaveLeavesNoFile) {
  fs::create_directory("vexlat.json");  // a folder stands where the file goes
  Conf c;
  auto saved = c.SaveToFile();
  ASSERT_FALSE(saved);
  EXPECT_TRUE(fs::is_directory("vexlat.json"));
  for (const auto& entry : fs::directory_iterator(".")) {
    EXPECT_EQ(entry.path().filename(), "vexlat.json");
  }
}

TEST_F(ConfTest, InstanceFromManyThreadsFillsTheSlotOnce) {
  writeConf(R"({"api_key":"shared","languages":[{"code":"en"},{"code":"de"}]})");
  constexpr int kThreads = 8;
  std::vector<Conf*> seen(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&seen, i] {
      auto c = Instance();
      if (c) seen[i] = *c;
      if (i % 2 == 0) SetPlatform("set by a thread");
    });
  }
  for (auto& t : threads) t.join();
  for (Conf* c : seen) {
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c, seen[0]);
  }
  EXPECT_EQ(seen[0]->ApiKey, "shared");
  EXPECT_EQ(seen[0]->Languages->size(), 2u);
}

}  // namespace
}  // namespace vexlat::conf
