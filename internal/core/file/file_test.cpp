#include "internal/core/file/file.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "internal/core/domain/records.hpp"
#include "internal/core/file/base64.hpp"
#include "internal/core/file/scratch_folder_test.hpp"

namespace vexlat::file {
namespace {

namespace fs = std::filesystem;

// The umask set to 022, as the modes below expect.
class FileTest : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    oldMask_ = ::umask(022);
  }
  void TearDown() override {
    ::umask(oldMask_);
    ScratchFolderTest::TearDown();
  }

  static unsigned mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }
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
  auto data = SaveBase64ToFile(longBase64, "", {"data.bin"});
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  ASSERT_FALSE(json);
  EXPECT_TRUE(json.error().text.starts_with("write .json-")) << json.error().text;
  EXPECT_NE(json.error().text.find("File too large"), std::string::npos) << json.error().text;
  EXPECT_EQ(read("conf.json"), "previous");
  // The direct fallback is only for a failed rename, not for a failed write.
  ASSERT_FALSE(data);
  EXPECT_TRUE(data.error().text.starts_with("write .tmp-")) << data.error().text;
  EXPECT_EQ(read("data.bin"), "previous");
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(FileTest, SaveBase64WritesFoldersAndPermissions) {
  struct Row {
    std::string base64, folder, path, content;
  };
  const Row rows[] = {
      {"YWJj", "", "plain.txt", "abc"},
      {"data:application/json;base64,e30=", "", "a/b/c.json", "{}"},
      {"data:;base64,", "", "empty.txt", ""},
      // The containing folder as the user wrote it, made with its parents.
      {"YQ==", "./y//", "z.txt", "a"},
      {"YQ==", "deep/er/", "x/f", "a"},
      {"YQ==", fs::absolute("abs").string() + "/", "f", "a"},
      {"YWI=", "a/", "b/c.json", "ab"},  // replaces the earlier file whole
  };
  for (const Row& row : rows) {
    auto r = SaveBase64ToFile(row.base64, row.folder, ElementsOf(row.path));
    const std::string path = row.folder + row.path;
    ASSERT_TRUE(r) << path << ": " << r.error().text;
    EXPECT_EQ(read(path), row.content) << path;
    EXPECT_EQ(mode(path), 0644u) << path;
  }
  for (const char* folder : {"a", "a/b", "y", "deep", "deep/er", "deep/er/x", "abs"}) {
    EXPECT_EQ(mode(folder), 0755u) << folder;
    EXPECT_TRUE(leftovers(folder).empty()) << folder;
  }
  EXPECT_TRUE(leftovers().empty());

  ::umask(077);
  ASSERT_TRUE(SaveBase64ToFile("YQ==", "", ElementsOf("masked/f")));
  EXPECT_EQ(mode("masked"), 0700u);
  ASSERT_TRUE(SaveBase64ToFile("YQ==", "top/", {"f"}));
  EXPECT_EQ(mode("top"), 0700u);
}

// A new file gets what any program's new file gets, 0666 less the umask; a
// replaced file keeps its permission bits whatever the umask, but no set-id bit.
TEST_F(FileTest, SaveBase64ModesFollowTheUmaskOrTheReplacedFile) {
  struct Row {
    const char* label;
    mode_t umask;
    int before;  // the replaced file's mode; -1: none
    unsigned after;
  };
  const Row rows[] = {
      {"new_022", 022, -1, 0644},
      {"new_077", 077, -1, 0600},
      {"new_002", 002, -1, 0664},
      {"new_000", 000, -1, 0666},
      {"replaced_0600", 022, 0600, 0600},
      {"replaced_0600_umask_000", 000, 0600, 0600},
      {"replaced_0664_umask_077", 077, 0664, 0664},
      {"replaced_read_only", 022, 0444, 0444},
      {"replaced_setuid", 022, 04755, 0755},
  };
  for (const Row& row : rows) {
    const std::string name = std::string(row.label) + ".json";
    if (row.before >= 0) {
      write(name, "old");
      ASSERT_EQ(::chmod(name.c_str(), static_cast<mode_t>(row.before)), 0) << name;
    }
    ::umask(row.umask);
    const auto r = SaveBase64ToFile("YQ==", "", ElementsOf(name));
    ::umask(022);
    ASSERT_TRUE(r) << name << ": " << r.error().text;
    EXPECT_EQ(read(name), "a") << name;
    EXPECT_EQ(mode(name), row.after) << name;
  }
  EXPECT_TRUE(leftovers().empty());
}

// A file that already holds the bytes is left as it was: its inode, times and
// mode, and its folder's time too, as no temporary file came and went. Any
// other is replaced whole by a new file, keeping its mode as before.
TEST_F(FileTest, SaveBase64LeavesAFileThatHoldsTheBytesAlone) {
  std::string long64;
  for (int i = 0; i < 30000; ++i) long64 += "QUJD";
  const std::string longBytes = *DecodeBase64(long64);  // 90,000 bytes: more than one chunk of the comparison
  std::string longButLast = longBytes;
  longButLast.back() = 'x';
  const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  const auto stamp = [](const char* path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path, &st), 0) << path;
    return st;
  };
  struct Row {
    const char* label;
    std::optional<std::string> before;
    std::string base64;
    Saved saved;
  };
  const Row rows[] = {
      {"same", "abc", "YWJj", Saved::Unchanged},
      {"same_from_a_data_url", "abc", "data:text/plain;base64,YWJj", Saved::Unchanged},
      {"same_empty", "", "data:;base64,", Saved::Unchanged},
      {"same_long", longBytes, long64, Saved::Unchanged},
      {"same_length_other_bytes", "abd", "YWJj", Saved::Written},
      {"longer", "abcd", "YWJj", Saved::Written},
      {"shorter", "ab", "YWJj", Saved::Written},
      {"long_but_the_last_byte", longButLast, long64, Saved::Written},
      {"absent", std::nullopt, "YWJj", Saved::Written},
  };
  for (const Row& row : rows) {
    const std::string name = std::string(row.label) + ".json";
    if (row.before) {
      write(name, *row.before);
      ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
      ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), old, 0), 0);
    }
    ASSERT_EQ(::utimensat(AT_FDCWD, ".", old, 0), 0);
    struct stat file {};
    if (row.before) file = stamp(name.c_str());
    const struct stat folder = stamp(".");

    auto r = SaveBase64ToFile(row.base64, "", {name});
    ASSERT_TRUE(r) << name << ": " << r.error().text;
    EXPECT_EQ(*r, row.saved) << name;
    EXPECT_EQ(read(name), *DecodePayload(row.base64)) << name;
    EXPECT_EQ(mode(name), row.before ? 0640u : 0644u) << name;
    const struct stat now = stamp(name.c_str());
    const struct stat folderNow = stamp(".");
    if (row.saved == Saved::Unchanged) {
      EXPECT_EQ(now.st_ino, file.st_ino) << name;
      EXPECT_EQ(now.st_mtime, file.st_mtime) << name;
      EXPECT_EQ(folderNow.st_mtime, folder.st_mtime) << name << ": nothing made beside it";
    } else if (row.before) {
      EXPECT_NE(now.st_ino, file.st_ino) << name << ": replaced by the rename";
    }
  }
  EXPECT_TRUE(leftovers().empty());
}

// What is not a regular file is never compared: a FIFO is not read (the bytes
// waiting in it equal the pulled ones, which a read would take) and is replaced
// by the rename as before; a link that leads to the same bytes is still refused.
TEST_F(FileTest, SaveBase64ComparesOnlyARegularFile) {
  ASSERT_EQ(::mkfifo("pipe.json", 0600), 0);
  // Both ends held here (Linux and macOS allow it), so that it holds bytes.
  const int fifo = ::open("pipe.json", O_RDWR | O_NONBLOCK);
  ASSERT_GE(fifo, 0);
  ASSERT_EQ(::write(fifo, "abc", 3), 3);
  // In a child process that an alarm ends, so that a read waiting on the FIFO fails the test rather than hangs it.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(60);
    const auto r = SaveBase64ToFile("YWJj", "", {"pipe.json"});
    ::_exit(!r ? 2 : *r == Saved::Written ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  char waiting[8] = {};
  const ssize_t left = ::read(fifo, waiting, sizeof waiting);
  ::close(fifo);
  ASSERT_TRUE(WIFEXITED(status)) << "the write waited on the FIFO";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "written (0), left (1) or failed (2)";
  EXPECT_EQ(std::string(waiting, left > 0 ? static_cast<std::size_t>(left) : 0), "abc") << "the FIFO was read";
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("pipe.json")));
  EXPECT_EQ(read("pipe.json"), "abc");

  write("same", "abc");
  fs::create_symlink("same", "link.json");
  const auto linked = SaveBase64ToFile("YWJj", "", {"link.json"});
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error().text,
            "Refusing to write the file \"link.json\": \"link.json\" is a symbolic link, which is never followed");
  EXPECT_TRUE(fs::is_symlink("link.json"));
  EXPECT_TRUE(leftovers().empty());
}

// Paths the system cannot take are refused whole before anything is made, with
// a short text; deep paths within the limits are made without recursion.
TEST_F(FileTest, SaveBase64RefusesPathsPastTheSystemLimits) {
  std::string deep;
  for (int i = 0; i < 60000; ++i) deep += "a/";  // 120 KB, once a stack overflow
  deep += "f";
  const struct {
    std::string path;
    const char* start;
  } rows[] = {
      {deep, "The path a/a/a/"},
      {std::string(PATH_MAX, 'b'), "The path bbbb"},
      {"x/" + std::string(NAME_MAX + 1, 'n') + "/f", "The name nnnn"},
      {std::string(NAME_MAX + 1, 'm'), "The name mmmm"},
  };
  for (const auto& row : rows) {
    auto r = SaveBase64ToFile("YQ==", "", ElementsOf(row.path));
    ASSERT_FALSE(r) << row.path.size();
    EXPECT_TRUE(r.error().text.starts_with(row.start)) << r.error().text;
    EXPECT_LT(r.error().text.size(), 200u);
  }
  EXPECT_TRUE(fs::is_empty(".")) << "nothing made";

  std::string withinLimits;
  while (withinLimits.size() + 40 < PATH_MAX) withinLimits += "d/";  // room for the temporary name
  withinLimits += "f.json";
  ASSERT_TRUE(SaveBase64ToFile("YQ==", "", ElementsOf(withinLimits)));
  EXPECT_EQ(read(withinLimits), "a");
  std::string longest(NAME_MAX, 'n');
  ASSERT_TRUE(SaveBase64ToFile("YQ==", "x/", ElementsOf(longest)));
  EXPECT_EQ(read("x/" + longest), "a");
}

// Real file-system obstacles where folders must be made or the file must go.
// Below the containing folder no link is followed, the user's own included:
// git does not write through a linked folder either. Above it, the path is
// the user's to choose.
TEST_F(FileTest, SaveBase64MeetsLinksAndFifos) {
  fs::create_directory("outside");
  write("outside/victim", "keep");
  ::chmod("outside/victim", 0600);
  fs::create_directories(".git");
  write(".git/config", "[core]");
  fs::create_directories("locales");
  fs::create_symlink("../.git", "locales/shared");
  fs::create_symlink("loop", "loop");
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  ASSERT_EQ(::mkfifo("pipe.json", 0600), 0);
  fs::create_symlink("outside/victim", "link.json");
  fs::create_symlink("outside", "linked");
  fs::create_symlink("outside", "l\u2028inked");
  ASSERT_EQ(::mkfifo("fi\nfo", 0600), 0);

  const auto link = [](const std::string& target, const std::string& link) {
    return "Refusing to write the file \"" + target + "\": \"" + link + "\" is a symbolic link, which is never followed";
  };
  struct Row {
    std::string folder, path;
    std::string error;  // empty: written as a regular file at folder + path
  };
  const Row rows[] = {
      {"locales/", "shared/config", link("locales/shared/config", "locales/shared")},
      {"", "linked/new/f.json", link("linked/new/f.json", "linked")},
      {"", "loop/sub/f", link("loop/sub/f", "loop")},
      {"", "link.json", link("link.json", "link.json")},
      {"", "fifo/sub/f", "open fifo: Not a directory"},
      // Names are quoted with their line breaks escaped: they cannot add lines to the error.
      {"", "l\u2028inked/f.json", link("l\\u{2028}inked/f.json", "l\\u{2028}inked")},
      {"", "fi\nfo/sub/f", "open fi\\x0afo: Not a directory"},
      {"loop/", "f", "stat loop: Too many levels of symbolic links"},
      // The rename replaces a FIFO; it is never opened.
      {"", "pipe.json", ""},
      // A link to a folder named by the user as the containing folder is the user's choice.
      {"linked/", "new/f.json", ""},
  };
  for (const Row& row : rows) {
    const std::string path = row.folder + row.path;
    auto r = SaveBase64ToFile("YQ==", row.folder, ElementsOf(row.path));
    if (!row.error.empty()) {
      ASSERT_FALSE(r) << path;
      EXPECT_EQ(r.error().text, row.error);
      continue;
    }
    ASSERT_TRUE(r) << path << ": " << r.error().text;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << path;
    EXPECT_EQ(read(path), "a");
    EXPECT_EQ(mode(path), 0644u) << path;
  }
  EXPECT_EQ(read("outside/victim"), "keep");
  EXPECT_EQ(mode("outside/victim"), 0600u);
  EXPECT_EQ(read(".git/config"), "[core]");
  EXPECT_TRUE(fs::is_symlink("link.json"));
  EXPECT_EQ(read("outside/new/f.json"), "a");
  for (const char* folder : {".", "outside", "outside/new", ".git", "locales"}) {
    EXPECT_TRUE(leftovers(folder).empty()) << folder;
  }
}

// The disk's part of a dry run: what a write would meet, found by looking
// only. Each row's error is the one the write itself would end with, and
// nothing is made: the folder holds what the row put there and no more.
TEST_F(FileTest, CheckPlaceFindsWhatTheWriteWouldMeetAndMakesNothing) {
  const struct Row {
    const char* name;
    std::function<void()> setUp;
    const char* folder;
    const char* path;
    std::string error;  // the start of the refusal; "" when the write would pass
  } rows[] = {
      {"all missing", [] {}, "locales/", "fr/strings.json", ""},
      {"folders there", [] { fs::create_directories("locales/fr"); }, "locales/", "fr/strings.json", ""},
      {"a link on the way", [] {
         fs::create_directory("elsewhere");
         fs::create_directory_symlink("elsewhere", "fr");
       },
       "", "fr/strings.json", "Refusing to write the file \"fr/strings.json\": \"fr\" is a symbolic link"},
      {"a link at the target", [] { fs::create_symlink("elsewhere.json", "fr.json"); }, "", "fr.json",
       "Refusing to write the file \"fr.json\": \"fr.json\" is a symbolic link"},
      {"a folder at the target", [] { fs::create_directory("fr.json"); }, "", "fr.json",
       "Cannot write the file \"fr.json\": a folder is in its place"},
      {"a FIFO at the target", [] { ::mkfifo("fr.json", 0600); }, "", "fr.json",
       "Cannot write the file \"fr.json\": something that is not a regular file is in its place"},
      {"a file on the way", [] { write("fr", "x"); }, "", "fr/strings.json", "open fr: Not a directory"},
      {"a file above the containing folder", [] { write("app", "x"); }, "app/locales", "fr.json",
       "mkdir app: Not a directory"},
  };
  for (const Row& row : rows) {
    fs::remove_all(dir_ / "case");
    fs::create_directory(dir_ / "case");
    fs::current_path(dir_ / "case");
    row.setUp();
    std::vector<fs::path> before;
    for (const auto& entry : fs::recursive_directory_iterator(".")) before.push_back(entry.path());
    auto checked = CheckPlace(row.folder, ElementsOf(row.path), "{}");
    std::vector<fs::path> after;
    for (const auto& entry : fs::recursive_directory_iterator(".")) after.push_back(entry.path());
    fs::current_path(dir_);
    if (row.error.empty()) {
      EXPECT_TRUE(checked) << row.name << ": " << checked.error().text;
    } else {
      ASSERT_FALSE(checked) << row.name;
      EXPECT_TRUE(checked.error().text.starts_with(row.error)) << row.name << ": " << checked.error().text;
    }
    EXPECT_EQ(after, before) << row.name << ": nothing made";
  }
}

// A folder this process may not write into fails the check as it fails the
// write; a file that already holds the bytes needs no writing. Root is not
// bound by permissions: the check then runs as another user.
TEST_F(FileTest, CheckPlaceFindsAFolderItMayNotWriteInto) {
  fs::create_directories("ro/fr");
  write("ro/same.json", "{}");
  fs::permissions(dir_, fs::perms::all);
  ::chmod("ro/fr", 0777);  // a folder below it that may be written into
  ::chmod("ro", 0555);
  ::chmod("ro/same.json", 0644);
  const auto check = [] {
    const bool refused = !CheckPlace("ro", ElementsOf("fr.json"), "{}") &&
                         !CheckPlace("ro", ElementsOf("de/de.json"), "{}") &&
                         !CheckPlace("ro/missing", ElementsOf("fr.json"), "{}");
    const bool allowed = CheckPlace("ro", ElementsOf("fr/fr.json"), "{}") &&
                         CheckPlace("ro", ElementsOf("same.json"), "{}");
    return refused && allowed;
  };
  if (::geteuid() != 0) {
    EXPECT_TRUE(check());
    auto refused = CheckPlace("ro", ElementsOf("fr.json"), "{}");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, "create ro/fr.json: Permission denied");
    return;
  }
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t nobody = 65534;
    if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(2);
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A link at the target is refused, and the direct write after a refused rename
// never follows one either. A sticky, world-writable folder refuses an
// unprivileged process the rename onto root's link, while the link's file
// would let it write.
TEST_F(FileTest, FallbackWriteNeverFollowsALink) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  fs::permissions(dir_, fs::perms::all);  // the other user must reach the folder
  fs::create_directory("sticky");
  ::chmod("sticky", 01777);
  write("victim", "keep");
  ::chmod("victim", 0666);
  fs::create_symlink(dir_ / "victim", "sticky/target.json");

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t nobody = 65534;
    if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(2);
    ::_exit(SaveBase64ToFile("YQ==", "", ElementsOf("sticky/target.json")) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write is refused";
  EXPECT_EQ(read("victim"), "keep");
  EXPECT_TRUE(fs::is_symlink("sticky/target.json"));
  EXPECT_TRUE(leftovers("sticky").empty());
}

}  // namespace
}  // namespace vexlat::file
