/*
 * Checks how the shared configuration record is found, read, changed and saved, using a real
 * vexlat.json in the scratch folder. The fixture empties the store around each test, so the first
 * successful Instance() or the first setter decides where the record comes from. Later calls
 * return that same pointer, which is why the order of writeConf, setters and Instance() matters in
 * each test.
 */
#include "internal/core/conf/conf.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "internal/core/conf/conf_test_fixture.hpp"

namespace vexlat::conf {
namespace {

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

  // The missing file that ConfFromFile reports as an error becomes an empty record here, and that
  // record is cached.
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
  // Keys match in any case, spaces inside a value are kept, and the unknown "extra" is skipped.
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
  // Null alone would read as an empty record, so in the last text it is the trailing x that must
  // fail.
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
  // Succeeds only because the failures above left the slot empty.
  writeConf(R"({"api_key":"fixed"})");
  auto fixed = Instance();
  ASSERT_TRUE(fixed) << fixed.error().text;
  EXPECT_EQ((*fixed)->ApiKey, "fixed");
}

TEST_F(ConfTest, SettersStartARecordAndNeverTouchTheFile) {
  writeConf(R"({"api_key":"from file","project_id":"file project"})");
  // Runs before any Instance() call, so the setter itself starts the record and the file's values
  // never enter it.
  SetApiKey("typed");
  auto c = Instance();
  ASSERT_TRUE(c);
  EXPECT_EQ((*c)->ApiKey, "typed");
  EXPECT_EQ((*c)->ProjectId, "");  // never merged with the file
  EXPECT_EQ(readConf(), R"({"api_key":"from file","project_id":"file project"})");

  // These setters change the object c already points to, so c shows their values without being
  // fetched again.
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

TEST_F(ConfTest, FailedSaveLeavesNoFile) {
  fs::create_directory("vexlat.json");  // a folder stands where the file goes
  Conf c;
  auto saved = c.SaveToFile();
  ASSERT_FALSE(saved);
  EXPECT_TRUE(fs::is_directory("vexlat.json"));
  // A temporary file left behind by the failed save would show up as a second entry.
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
    // Each thread writes only its own element of the presized vector, so no lock is needed.
    threads.emplace_back([&seen, i] {
      auto c = Instance();
      if (c) seen[i] = *c;
      // Follows this thread's own Instance(), so the slot is already filled from the file and the
      // setter cannot start an empty record.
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
