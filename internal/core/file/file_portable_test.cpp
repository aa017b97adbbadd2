#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "internal/core/domain/records.hpp"
#include "internal/core/file/file.hpp"

// What the file helpers do alike on every system: checks, failures, and what
// a failure leaves behind.
namespace vexlat::file {
namespace {

namespace fs = std::filesystem;

// Each test works in a fresh folder of its own and makes it the working
// directory, so relative paths behave as they do for the program.
class PortableFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("vexlat-file-" + std::to_string(random()) + std::to_string(random()));
    ASSERT_TRUE(fs::create_directory(dir_)) << dir_;
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void write(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
  }
  // Names in `folder` that look like temporary files of either writer.
  static std::vector<std::string> leftovers(const std::string& folder = ".") {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
      std::string name = entry.path().filename().string();
      if (name.starts_with(".tmp-") || name.starts_with(".json-")) found.push_back(name);
    }
    return found;
  }

  fs::path previous_;
  fs::path dir_;
};

TEST_F(PortableFileTest, GetDataFromFileReadsEverythingOrFails) {
  std::string data(200000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  write("data", data);
  auto r = GetDataFromFile("data", data.size(), "200000 bytes");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, data);
  auto missing = GetDataFromFile("missing", data.size(), "200000 bytes");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "open missing: No such file or directory");
}

TEST_F(PortableFileTest, FailedJsonWriteLeavesNothingBehind) {
  domain::Language lang{};
  fs::create_directory("taken");  // a folder stands where the file should go
  write("taken/keep", "x");
  auto r = CreateFormatedJsonFile("taken", lang);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().text.starts_with("rename .json-")) << "hidden beside the target: " << r.error().text;
  EXPECT_TRUE(fs::is_directory("taken"));
  EXPECT_TRUE(leftovers().empty());

  auto noFolder = CreateFormatedJsonFile("absent/out.json", lang);
  ASSERT_FALSE(noFolder);
  EXPECT_NE(noFolder.error().text.find("No such file or directory"), std::string::npos);
}

TEST_F(PortableFileTest, SaveBase64ChecksInputBeforePath) {
  struct Row {
    std::string base64, folder, path, error;
  };
  const std::string notPlain = "\": its path is not a plain path below its folder";
  const Row rows[] = {
      {"", "", "", "empty base64 input"},
      {"", "", "out", "empty base64 input"},
      {"YQ==", "", "", "empty path"},
      {"YQ==", "out/", "", "empty path"},
      {"YQ=", "", "out", "illegal base64 data at input byte 2"},
      {"YQ=", "out/", "x", "illegal base64 data at input byte 2"},
      // Below the containing folder the path must already be clean: nothing climbs out of it.
      {"YQ==", "out/", "../escaped", "Refusing to write the file \"out/../escaped" + notPlain},
      {"YQ==", "", "a/./b", "Refusing to write the file \"a/./b" + notPlain},
      {"YQ==", "", "a//b", "Refusing to write the file \"a//b" + notPlain},
      {"YQ==", "", "a/", "Refusing to write the file \"a/" + notPlain},
      {"YQ==", "", "/etc/x", "Refusing to write the file \"/etc/x" + notPlain},
  };
  for (const Row& row : rows) {
    auto r = SaveBase64ToFile(row.base64, row.folder, row.path);
    ASSERT_FALSE(r) << row.folder << row.path;
    EXPECT_EQ(r.error().text, row.error);
  }
  EXPECT_TRUE(fs::is_empty(".")) << "nothing made, not even the containing folder";
}

TEST_F(PortableFileTest, SaveBase64FailuresLeaveNoTrace) {
  fs::create_directory("target");
  write("target/keep", "x");
  auto folder = SaveBase64ToFile("YWJj", "", "target");
  ASSERT_FALSE(folder);
  EXPECT_TRUE(folder.error().text.starts_with("rename .tmp-")) << folder.error().text;
  EXPECT_TRUE(fs::is_directory("target"));
  EXPECT_TRUE(leftovers().empty());

  write("afile", "x");
  auto blocked = SaveBase64ToFile("YWJj", "", "afile/sub/out");
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().text, "open afile: Not a directory");
  EXPECT_EQ(read("afile"), "x");
  auto blockedAbove = SaveBase64ToFile("YWJj", "afile/sub/", "out");
  ASSERT_FALSE(blockedAbove);
  EXPECT_EQ(blockedAbove.error().text, "mkdir afile: Not a directory");

  auto bad = SaveBase64ToFile("!!!!", "new/", "out");
  ASSERT_FALSE(bad);
  EXPECT_FALSE(fs::exists("new"));
}

}  // namespace
}  // namespace vexlat::file
