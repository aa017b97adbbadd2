/*
 * Checks with real files which kinds of vexlat.json Instance accepts and what SaveToFile leaves on
 * disk. Both tests share the process-wide record and the relative name vexlat.json, so
 * ResetInstanceForTesting must come before a load that is meant to reach the disk; otherwise
 * Instance hands back the record it holds.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "internal/core/conf/conf.hpp"
#include "internal/core/conf/conf_test_fixture.hpp"

// What only POSIX has: FIFOs, devices, symbolic links and mode bits.
namespace vexlat::conf {
namespace {

TEST_F(ConfTest, OnlyARegularFileOfSaneSizeIsRead) {
  const std::string valid = R"({"api_key":"linked"})";
  // The 1 MiB row sits exactly on the limit: 20 bytes of JSON and 1,048,556 spaces make 1,048,576,
  // which is still read.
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
    // A row that loaded leaves its record cached, and the next row would get that instead of its
    // own file.
    ResetInstanceForTesting();
    std::error_code ec;
    // This removes a link itself, not its target, so real.json needs its own removal.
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
    // No reset comes before this call: a failed load must leave the slot empty by itself.
    auto mended = Instance();
    ASSERT_TRUE(mended) << row.name << ": " << mended.error().text;
    EXPECT_EQ((*mended)->ApiKey, "linked") << row.name;
  }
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
  // No line break follows the closing brace.
  EXPECT_EQ(text.back(), '}');
  struct stat st {};
  ASSERT_EQ(::stat("vexlat.json", &st), 0);
  // The mask drops the file type bits, leaving the permissions alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Forces the next Instance to parse the saved file, so the key compared has made the round trip.
  ResetInstanceForTesting();
  auto loaded = Instance();
  ASSERT_TRUE(loaded);
  EXPECT_EQ((*loaded)->ApiKey, "k");
}

}  // namespace
}  // namespace vexlat::conf
