#include "internal/core/file/live_temporaries.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "internal/core/file/disk.hpp"
#include "internal/core/file/file.hpp"

namespace vexlat::file {
namespace {

namespace fs = std::filesystem;

class LiveTemporariesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vexlat-live-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "a");
    fs::create_directories(dir_ / "b");
    auto a = OpenFolder((dir_ / "a").string(), false);
    auto b = OpenFolder((dir_ / "b").string(), false);
    ASSERT_TRUE(a && b);
    a_ = std::move(*a);
    b_ = std::move(*b);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Creates `name` in `folder` and closes its descriptor; the name stays listed.
  static void create(LiveTemporary& temp, const FolderHandle& folder, const std::string& name) {
    const auto fd = temp.Create(folder, name);
    ASSERT_GE(fd, 0) << name << ": " << std::strerror(errno);
    ::close(static_cast<int>(fd));
  }
  static int fd(const FolderHandle& folder) { return static_cast<int>(folder.Native()); }
  fs::path dir_;
  FolderHandle a_;
  FolderHandle b_;
};

void removeFromHandler(int) { RemoveLiveTemporaries(); }

// What a quit or a signal finds: the listed names go, in the folder each was
// made in; a renamed one and a file that only looks like a temporary stay.
TEST_F(LiveTemporariesTest, ASignalHandlerRemovesEveryListedName) {
  LiveTemporary first, second, renamed;
  create(first, a_, ".tmp-1");
  create(second, b_, ".json-2");
  create(renamed, a_, ".tmp-3");
  ASSERT_EQ(::renameat(fd(a_), ".tmp-3", fd(a_), "done.json"), 0);
  renamed.Forget();
  std::FILE* unlisted = std::fopen((dir_ / "a/.tmp-9").c_str(), "w");
  ASSERT_NE(unlisted, nullptr);
  std::fclose(unlisted);

  struct sigaction action {}, previous {};
  action.sa_handler = removeFromHandler;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
  std::raise(SIGUSR1);
  sigaction(SIGUSR1, &previous, nullptr);

  EXPECT_FALSE(fs::exists(dir_ / "a/.tmp-1"));
  EXPECT_FALSE(fs::exists(dir_ / "b/.json-2"));
  EXPECT_TRUE(fs::exists(dir_ / "a/done.json"));
  EXPECT_TRUE(fs::exists(dir_ / "a/.tmp-9"));
}

TEST_F(LiveTemporariesTest, CreateRefusesWhatItCannotList) {
  const std::string tooLong(kMaxTemporaryName, 'n');
  LiveTemporary refused;
  EXPECT_EQ(refused.Create(a_, tooLong), -1);
  EXPECT_EQ(errno, ENAMETOOLONG);
  EXPECT_EQ(refused.Create(a_, std::string("a\0b", 3)), -1);
  EXPECT_EQ(errno, ENAMETOOLONG);
  {
    LiveTemporary taken;
    create(taken, a_, ".tmp-taken");
    EXPECT_EQ(refused.Create(a_, ".tmp-taken"), -1);
    EXPECT_EQ(errno, EEXIST);
  }
  EXPECT_FALSE(fs::exists(dir_ / "a/.tmp-taken")) << "removed when its owner went out of scope";

  // No refusal above kept a slot: the whole list is still there to take.
  std::vector<std::unique_ptr<LiveTemporary>> held;
  for (std::size_t i = 0; i < kMaxLiveTemporaries; ++i) {
    held.push_back(std::make_unique<LiveTemporary>());
    create(*held.back(), b_, ".tmp-" + std::to_string(i));
  }
  EXPECT_EQ(refused.Create(a_, ".tmp-over"), -1);
  EXPECT_EQ(errno, EAGAIN);
  EXPECT_FALSE(fs::exists(dir_ / "a/.tmp-over")) << "nothing made that could not be listed";
  held.pop_back();
  create(refused, a_, ".tmp-over");
}

// Quitting cannot be undone, so it is tried in a child process.
TEST_F(LiveTemporariesTest, OnceQuittingNothingNewIsMade) {
  ASSERT_FALSE(QuittingHasBegun());
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    BeginQuitting();
    int failures = 0;
    LiveTemporary temp;
    if (temp.Create(a_, ".tmp-late") != -1 || errno != ECANCELED) failures |= 1;
    if (fs::exists(dir_ / "a/.tmp-late")) failures |= 2;
    if (SaveBase64ToFile("YQ==", (dir_ / "a").string() + "/", {"f.json"})) failures |= 4;
    if (WriteJsonTextFile((dir_ / "b/vexlat.json").string(), "{}")) failures |= 8;
    if (!fs::is_empty(dir_ / "a") || !fs::is_empty(dir_ / "b")) failures |= 16;
    ::_exit(failures);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "bit 1: created; 2: left a file; 4, 8: a write went through; 16: files made";
}

// Writers taking and giving back slots while a quit walks the list: no slot is
// lost and no name is left behind (the thread sanitizer checks the rest).
TEST_F(LiveTemporariesTest, WritersAndRemovalsInterleave) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w) {
    writers.emplace_back([this, w, &stop] {
      for (int i = 0; i < 300 && !stop.load(); ++i) {
        LiveTemporary temp;
        const std::string name = ".tmp-" + std::to_string(w) + "-" + std::to_string(i);
        const FolderHandle& folder = w % 2 == 0 ? a_ : b_;
        const auto file = temp.Create(folder, name);
        if (file < 0) continue;
        ::close(static_cast<int>(file));
        if (i % 3 == 0 && ::renameat(fd(folder), name.c_str(), fd(a_), ("kept-" + name).c_str()) == 0) {
          temp.Forget();
        }
      }
    });
  }
  for (int i = 0; i < 200; ++i) RemoveLiveTemporaries();
  stop.store(true);
  for (auto& writer : writers) writer.join();
  for (const char* folder : {"a", "b"}) {
    for (const auto& entry : fs::directory_iterator(dir_ / folder)) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".tmp-")) << entry.path();
    }
  }
  std::vector<std::unique_ptr<LiveTemporary>> held;
  for (std::size_t i = 0; i < kMaxLiveTemporaries; ++i) {
    held.push_back(std::make_unique<LiveTemporary>());
    create(*held.back(), b_, ".tmp-again-" + std::to_string(i));
  }
}

}  // namespace
}  // namespace vexlat::file
