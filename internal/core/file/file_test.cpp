#include "internal/core/file/file.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "internal/core/domain/records.hpp"

namespace vexlat::file {
namespace {

namespace fs = std::filesystem;

// Each test works in a fresh folder of its own and makes it the working
// directory, so relative paths behave as they do for the program.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "vexlat-file-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::current_path(dir_);
    oldMask_ = ::umask(022);
  }
  void TearDown() override {
    ::umask(oldMask_);
    fs::current_path(previous_);
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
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
  static unsigned mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }
  // Names in `folder` that look like temporary files of either writer.
  static std::vector<std::string> leftovers(const std::string& folder = ".") {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
      std::string name = entry.path().filename().string();
      if (name.starts_with(".tmp-") || name.starts_with("json-")) found.push_back(name);
    }
    return found;
  }

  fs::path previous_;
  fs::path dir_;
  mode_t oldMask_ = 0;
};

TEST_F(FileTest, ExistsTellsAbsenceFromFailure) {
  write("file", "x");
  fs::create_directory("folder");
  fs::create_symlink("nowhere", "dangling");
  struct Row {
    const char* path;
    bool exists;
    bool fails;
  };
  const Row rows[] = {
      {"file", true, false},     {"folder", true, false},       {"missing", false, false},
      {"dangling", false, false}, {"file/inside", false, true}, {"missing/inside", false, false},
  };
  for (const Row& row : rows) {
    auto r = Exists(row.path);
    EXPECT_EQ(!r.has_value(), row.fails) << row.path;
    if (r) {
      EXPECT_EQ(*r, row.exists) << row.path;
    }
  }
  auto r = Exists("file/inside");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "stat file/inside: Not a directory");
}

TEST_F(FileTest, GetDataFromFileReadsEverythingOrFails) {
  std::string data(200000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  write("data", data);
  auto r = GetDataFromFile("data");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, data);
  auto missing = GetDataFromFile("missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "open missing: No such file or directory");
}

TEST_F(FileTest, JsonFileIsOwnerOnlyAndEndsWithTheBrace) {
  write("out.json", "old");
  ::chmod("out.json", 0644);
  domain::Language lang{.Code = "en", .Name = "English", .Main = true};
  ASSERT_TRUE(CreateFormatedJsonFile("out.json", lang));
  std::string text = read("out.json");
  EXPECT_EQ(text, "{\n  \"code\": \"en\",\n  \"name\": \"English\",\n  \"main\": true\n}");
  EXPECT_EQ(mode("out.json"), 0600u);
  EXPECT_TRUE(leftovers().empty());

  fs::create_directory("sub");
  ASSERT_TRUE(CreateFormatedJsonFile("sub/out.json", lang));
  EXPECT_EQ(read("sub/out.json"), text);
  EXPECT_TRUE(leftovers("sub").empty());
}

TEST_F(FileTest, FailedJsonWriteLeavesNothingBehind) {
  domain::Language lang{};
  fs::create_directory("taken");  // a folder stands where the file should go
  write("taken/keep", "x");
  auto r = CreateFormatedJsonFile("taken", lang);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().text.starts_with("rename ./json-") || r.error().text.starts_with("rename json-"))
      << r.error().text;
  EXPECT_TRUE(fs::is_directory("taken"));
  EXPECT_TRUE(leftovers().empty());

  auto noFolder = CreateFormatedJsonFile("absent/out.json", lang);
  ASSERT_FALSE(noFolder);
  EXPECT_NE(noFolder.error().text.find("No such file or directory"), std::string::npos);
}

TEST_F(FileTest, JsonWriteIntoAReadOnlyFolderKeepsTheTarget) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  fs::create_directory("ro");
  write("ro/vexlat.json", "previous");
  ::chmod("ro", 0555);
  auto r = CreateFormatedJsonFile("ro/vexlat.json", domain::Language{});
  ::chmod("ro", 0755);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().text.find("Permission denied"), std::string::npos) << r.error().text;
  EXPECT_EQ(read("ro/vexlat.json"), "previous");
  EXPECT_TRUE(leftovers("ro").empty());
}

// A file-size limit makes every write past 16 bytes fail, for root as well.
TEST_F(FileTest, FailedTempWriteKeepsTheTarget) {
  write("conf.json", "previous");
  write("data.bin", "previous");
  std::string longName(64, 'x');
  std::string longBase64(64, 'Q');
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  auto json = CreateFormatedJsonFile("conf.json", domain::Language{.Code = longName, .Name = "", .Main = false});
  auto data = SaveBase64ToFile(longBase64, "data.bin");
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  ASSERT_FALSE(json);
  EXPECT_TRUE(json.error().text.starts_with("write json-")) << json.error().text;
  EXPECT_NE(json.error().text.find("File too large"), std::string::npos) << json.error().text;
  EXPECT_EQ(read("conf.json"), "previous");
  // The direct fallback is only for a failed rename, not for a failed write.
  ASSERT_FALSE(data);
  EXPECT_TRUE(data.error().text.starts_with("write .tmp-")) << data.error().text;
  EXPECT_EQ(read("data.bin"), "previous");
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(FileTest, SaveBase64ChecksInputBeforePath) {
  struct Row {
    std::string base64, path, error;
  };
  const Row rows[] = {
      {"", "", "empty base64 input"},
      {"", "out", "empty base64 input"},
      {"YQ==", "", "empty path"},
      {"YQ=", "out", "illegal base64 data at input byte 2"},
  };
  for (const Row& row : rows) {
    auto r = SaveBase64ToFile(row.base64, row.path);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, row.error);
  }
  EXPECT_FALSE(fs::exists("out"));
}

TEST_F(FileTest, SaveBase64WritesFoldersAndPermissions) {
  struct Row {
    std::string base64, path, content;
  };
  const Row rows[] = {
      {"YWJj", "plain.txt", "abc"},
      {"data:application/json;base64,e30=", "a/b/c.json", "{}"},
      {"data:;base64,", "empty.txt", ""},
      {"YQ==", "./y//z.txt", "a"},
      {"YWI=", "a/b/c.json", "ab"},  // replaces the earlier file whole
  };
  for (const Row& row : rows) {
    auto r = SaveBase64ToFile(row.base64, row.path);
    ASSERT_TRUE(r) << row.path << ": " << r.error().text;
    EXPECT_EQ(read(row.path), row.content) << row.path;
    EXPECT_EQ(mode(row.path), 0644u) << row.path;
  }
  EXPECT_EQ(mode("a"), 0755u);
  EXPECT_EQ(mode("a/b"), 0755u);
  EXPECT_EQ(mode("y"), 0755u);
  EXPECT_TRUE(leftovers().empty());
  EXPECT_TRUE(leftovers("a/b").empty());

  write("mode.txt", "old");
  ::chmod("mode.txt", 0600);
  ASSERT_TRUE(SaveBase64ToFile("YQ==", "mode.txt"));
  EXPECT_EQ(mode("mode.txt"), 0644u);

  ::umask(077);
  ASSERT_TRUE(SaveBase64ToFile("YQ==", "masked/f"));
  EXPECT_EQ(mode("masked"), 0700u);
  EXPECT_EQ(mode("masked/f"), 0644u);
}

TEST_F(FileTest, SaveBase64FailuresLeaveNoTrace) {
  fs::create_directory("target");
  write("target/keep", "x");
  auto folder = SaveBase64ToFile("YWJj", "target");
  ASSERT_FALSE(folder);
  EXPECT_TRUE(folder.error().text.starts_with("rename .tmp-")) << folder.error().text;
  EXPECT_TRUE(fs::is_directory("target"));
  EXPECT_TRUE(leftovers().empty());

  write("afile", "x");
  auto blocked = SaveBase64ToFile("YWJj", "afile/sub/out");
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().text, "mkdir afile: Not a directory");
  EXPECT_EQ(read("afile"), "x");

  auto bad = SaveBase64ToFile("!!!!", "new/out");
  ASSERT_FALSE(bad);
  EXPECT_FALSE(fs::exists("new"));
}

}  // namespace
}  // namespace vexlat::file
