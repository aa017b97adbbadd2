#include <windows.h>
#include <aclapi.h>
#include <gtest/gtest.h>
#include <winioctl.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "internal/core/domain/records.hpp"
#include "internal/core/file/file.hpp"
#include "internal/core/file/disk.hpp"
#include "internal/core/file/live_temporaries.hpp"
#include "internal/core/file/scratch_folder_test.hpp"
#include "internal/core/file/windows_access_test.hpp"
#include "internal/core/file/windows_file.hpp"
#include "tests/support/rerun_self_windows.hpp"

// The Windows side of the file helpers, on the real system calls (under wine
// on the build machine).
namespace vexlat::file {
namespace {

namespace fs = std::filesystem;

// The child process of TemporariesGoWithTheProcess finds its folder here.
constexpr const char* kChildFolder = "VEXLAT_TEST_CHILD_FOLDER";

// Makes `link` a junction (a mount point) to the folder `target`, as
// `mklink /J` does; false where the system cannot.
bool makeJunction(const fs::path& link, const fs::path& target) {
  fs::create_directory(link);
  const HANDLE folder = CreateFileW(link.wstring().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  const std::wstring substitute = L"\\??\\" + fs::absolute(target).wstring();
  const std::size_t nameBytes = substitute.size() * sizeof(wchar_t);
  // The mount point's reparse data: tag, lengths, then both names null-terminated.
  std::vector<unsigned char> buffer(16 + nameBytes + 2 * sizeof(wchar_t), 0);
  const auto put16 = [&](std::size_t at, std::size_t value) {
    buffer[at] = static_cast<unsigned char>(value);
    buffer[at + 1] = static_cast<unsigned char>(value >> 8);
  };
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(buffer.data(), &tag, sizeof tag);
  put16(4, buffer.size() - 8);
  put16(8, 0);
  put16(10, nameBytes);
  put16(12, nameBytes + sizeof(wchar_t));
  put16(14, 0);
  std::memcpy(buffer.data() + 16, substitute.data(), nameBytes);
  DWORD returned = 0;
  const bool made = DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, buffer.data(),
                                    static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
  CloseHandle(folder);
  if (!made) fs::remove(link);
  return made;
}

class WindowsFileTest : public ScratchFolderTest {};

TEST_F(WindowsFileTest, JsonFileIsTheOwnersAloneAndTranslationsInheritTheFolders) {
  write("vexlat.json", "previous");  // replaced whole, its inherited list with it
  ASSERT_TRUE(CreateFormatedJsonFile("vexlat.json", domain::Language{.Code = "en", .Name = "E", .Main = true}));
  EXPECT_EQ(read("vexlat.json"), "{\n  \"code\": \"en\",\n  \"name\": \"E\",\n  \"main\": true\n}");
  ExpectOwnerOnly("vexlat.json");

  ASSERT_TRUE(SaveBase64ToFile("YWJj", "locales/", ElementsOf("fr/strings.json")));
  EXPECT_EQ(read("locales/fr/strings.json"), "abc");
  const auto shared = accessListOf("locales/fr/strings.json");
  ASSERT_TRUE(shared->read);
  EXPECT_FALSE(shared->isProtected) << "a translation file takes its folder's list";
  if (underWine()) {
    // Read back from the mode bits: others may read it, as on POSIX (0644).
    EXPECT_TRUE(std::any_of(shared->allowed.begin(), shared->allowed.end(),
                            [](PSID sid) { return IsWellKnownSid(sid, WinWorldSid); }));
  }
  for (const char* folder : {".", "locales", "locales/fr"}) EXPECT_TRUE(leftovers(folder).empty()) << folder;
}

// The containing folder as the user wrote it on Windows: "\\" separators, a
// drive letter, made with its parents; below it the folders are made one by one.
TEST_F(WindowsFileTest, WritesBelowTheFolderAsTheUserWroteIt) {
  const std::string absolute = fs::absolute("abs").string() + "\\";
  ASSERT_EQ(absolute[1], ':') << absolute;
  const struct {
    std::string folder, path, shown;
  } rows[] = {
      {"", "a/b/c.json", "a/b/c.json"},
      {"./y//", "z.txt", "y/z.txt"},
      {"deep\\er\\", "x/f.json", "deep/er/x/f.json"},
      {absolute, "x/f.json", "abs/x/f.json"},
      {"\u00e9t\u00e9/", "\u00fcber/f.json", "\u00e9t\u00e9/\u00fcber/f.json"},
  };
  for (const auto& row : rows) {
    auto saved = SaveBase64ToFile("YWJj", row.folder, ElementsOf(row.path));
    ASSERT_TRUE(saved) << row.folder << row.path << ": " << saved.error().text;
    const fs::path written = fs::path(std::u8string(row.shown.begin(), row.shown.end()));
    EXPECT_EQ(read(written), "abc") << row.shown;
    EXPECT_TRUE(leftovers(written.parent_path()).empty()) << row.shown;
  }
}

TEST_F(WindowsFileTest, ReplacesAtomicallyAndFallsBackWithoutEmptyingTheTarget) {
  struct Row {
    const char* name;
    DWORD heldWith;  // the share mode of another program's handle on the target; 0: none
    const char* content;  // what the target holds afterwards
    bool fails;
  };
  const Row rows[] = {
      {"nobody holds it", 0, "new", false},
      // An editor that lets others write but not rename: the bytes go in place.
      {"held, shared for writing", FILE_SHARE_READ | FILE_SHARE_WRITE, "new", false},
      // Nothing may change it: the rename's error, and the previous content whole.
      {"held, shared for reading", FILE_SHARE_READ, "previous content", true},
  };
  for (const Row& row : rows) {
    write("target.json", "previous content");
    HANDLE held = INVALID_HANDLE_VALUE;
    if (row.heldWith != 0) {
      held = CreateFileW(L"target.json", GENERIC_READ, row.heldWith, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE) << row.name;
    }
    auto saved = SaveBase64ToFile("bmV3", "", {"target.json"});
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    EXPECT_EQ(!saved.has_value(), row.fails) << row.name;
    if (!saved) {
      EXPECT_TRUE(saved.error().text.starts_with("rename .tmp-")) << saved.error().text;
      EXPECT_EQ(saved.error().text.find("may be damaged"), std::string::npos) << saved.error().text;
    }
    EXPECT_EQ(read("target.json"), row.content) << row.name;
    EXPECT_TRUE(leftovers(".").empty()) << row.name;
  }
}

// A file that already holds the bytes keeps its identity (its file index) and
// its time, also while an editor holds it open for writing (which would turn a
// write into one in place); one of the same length with other bytes is
// replaced by the rename, a new file.
TEST_F(WindowsFileTest, AFileThatHoldsTheBytesKeepsItsIdentity) {
  const auto identity = [](const wchar_t* path) {
    const Handle file(CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    EXPECT_TRUE(GetFileInformationByHandle(file.Get(), &info));
    return (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  };
  write("same.json", "abc");
  write("other.json", "abd");
  fs::last_write_time("same.json", fs::last_write_time("same.json") - std::chrono::hours(24 * 365));
  const auto time = fs::last_write_time("same.json");
  const std::uint64_t same = identity(L"same.json");
  const std::uint64_t other = identity(L"other.json");
  const Handle editor(CreateFileW(L"same.json", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
  ASSERT_NE(editor.Get(), INVALID_HANDLE_VALUE);

  const auto kept = SaveBase64ToFile("YWJj", "", {"same.json"});
  ASSERT_TRUE(kept) << kept.error().text;
  EXPECT_EQ(*kept, Saved::Unchanged);
  EXPECT_EQ(identity(L"same.json"), same);
  EXPECT_EQ(fs::last_write_time("same.json"), time) << "not even written in place";
  const auto replaced = SaveBase64ToFile("YWJj", "", {"other.json"});
  ASSERT_TRUE(replaced) << replaced.error().text;
  EXPECT_EQ(*replaced, Saved::Written);
  EXPECT_NE(identity(L"other.json"), other);
  EXPECT_EQ(read("other.json"), "abc");
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(WindowsFileTest, AJunctionBelowTheFolderIsNeverFollowed) {
  fs::create_directories(".git");
  write(".git/config", "[core]");
  fs::create_directories("locales/fr");
  if (!makeJunction("locales/shared", ".git")) {
    GTEST_SKIP() << "this system cannot make a junction (wine cannot)";
  }
  const std::string refusal =
      "Refusing to write the file \"locales/shared/config\": \"locales/shared\" is a symbolic link, which is never "
      "followed";
  auto below = SaveBase64ToFile("YQ==", "locales/", ElementsOf("shared/config"));
  ASSERT_FALSE(below);
  EXPECT_EQ(below.error().text, refusal);
  auto atTarget = SaveBase64ToFile("YQ==", "locales/", {"shared"});
  ASSERT_FALSE(atTarget);
  EXPECT_NE(atTarget.error().text.find("is a symbolic link"), std::string::npos) << atTarget.error().text;
  EXPECT_EQ(read(".git/config"), "[core]");
  // Named by the user as the containing folder, it is the user's choice.
  ASSERT_TRUE(SaveBase64ToFile("YQ==", "locales/shared/", {"fr.json"}));
  EXPECT_EQ(read(".git/fr.json"), "a");
}

TEST_F(WindowsFileTest, ReadsOnlyRegularFiles) {
  write("data", std::string(70000, 'd'));
  fs::create_directory("folder");
  const struct {
    const char* path;
    const char* error;  // null: read whole
  } rows[] = {
      {"data", nullptr},
      {"folder", "folder is not a regular file"},
      {"NUL", "NUL is not a regular file"},
      {"missing", "open missing: No such file or directory"},
      {"missing/inside", "open missing/inside: No such file or directory"},
  };
  for (const auto& row : rows) {
    auto data = GetDataFromFile(row.path, 70000, "70000 bytes");
    if (row.error == nullptr) {
      ASSERT_TRUE(data) << row.path << ": " << data.error().text;
      EXPECT_EQ(data->size(), 70000u);
      continue;
    }
    ASSERT_FALSE(data) << row.path;
    EXPECT_EQ(data.error().text, row.error);
  }
  auto tooLarge = GetDataFromFile("data", 69999, "69999 bytes");
  ASSERT_FALSE(tooLarge);
  EXPECT_EQ(tooLarge.error().text, "data is larger than 69999 bytes");

  for (const char* present : {"data", "folder", "folder/"}) EXPECT_EQ(Exists(present), true) << present;
  for (const char* absent : {"missing", "missing/inside"}) EXPECT_EQ(Exists(absent), false) << absent;
}

TEST_F(WindowsFileTest, TheListRefusesWhatItCannotHold) {
  auto folder = OpenFolder(".", false);
  ASSERT_TRUE(folder);
  LiveTemporary refused;
  EXPECT_EQ(refused.Create(*folder, std::string(kMaxTemporaryName, 'n')), -1);
  EXPECT_EQ(errno, ENAMETOOLONG);
  {
    LiveTemporary taken;
    ASSERT_NE(taken.Create(*folder, ".tmp-taken"), -1);
    EXPECT_EQ(refused.Create(*folder, ".tmp-taken"), -1);
    EXPECT_EQ(errno, EEXIST);
  }
  EXPECT_FALSE(fs::exists(".tmp-taken")) << "removed when its owner went out of scope";
  std::vector<std::unique_ptr<LiveTemporary>> held;
  for (std::size_t i = 0; i < kMaxLiveTemporaries; ++i) {
    held.push_back(std::make_unique<LiveTemporary>());
    ASSERT_NE(held.back()->Create(*folder, ".tmp-" + std::to_string(i)), -1) << i;
  }
  EXPECT_EQ(refused.Create(*folder, ".tmp-over"), -1);
  EXPECT_EQ(errno, EAGAIN);
  EXPECT_FALSE(fs::exists(".tmp-over"));
  held.clear();
  EXPECT_TRUE(leftovers(".").empty());
}

// Runs this test binary again with only `filter`, in `folder`; its exit code.
DWORD runChild(const std::string& filter, const fs::path& folder) {
  return vexlat::testing::RerunSelf(filter, {{L"VEXLAT_TEST_CHILD_FOLDER", folder.wstring()}});
}

// The exit hook's work, in a process of its own (quitting cannot be undone):
// the listed files go, a renamed one stays, and nothing new is made.
TEST_F(WindowsFileTest, TemporariesGoWithTheProcess) {
  fs::create_directories("a");
  fs::create_directories("b");
  write("a/.tmp-9", "looks like one, but is not listed");
  EXPECT_EQ(runChild("WindowsFileChild.*", dir_), 0u)
      << "bit 1: not created; 2: created after quitting; 4, 8: a write went through; 16: files made";
  EXPECT_FALSE(fs::exists("a/.tmp-1"));
  EXPECT_FALSE(fs::exists("b/.json-2"));
  EXPECT_TRUE(fs::exists("a/done.json"));
  EXPECT_TRUE(fs::exists("a/.tmp-9"));
  EXPECT_FALSE(fs::exists("a/f.json"));
  EXPECT_FALSE(fs::exists("b/vexlat.json"));
}

// The child of TemporariesGoWithTheProcess; skipped in any other run.
TEST(WindowsFileChild, HoldsTemporariesThenQuits) {
  const char* folder = std::getenv(kChildFolder);
  if (folder == nullptr) GTEST_SKIP() << "run by TemporariesGoWithTheProcess";
  const fs::path dir(folder);
  auto a = OpenFolder((dir / "a").string(), false);
  auto b = OpenFolder((dir / "b").string(), false);
  int failures = 0;
  // Held open, as a write cut short by the quit would hold them.
  auto* first = new LiveTemporary;
  auto* second = new LiveTemporary;
  LiveTemporary renamed;
  const auto renamedHandle = a ? renamed.Create(*a, ".tmp-3") : -1;
  if (!a || !b || first->Create(*a, ".tmp-1") == -1 || second->Create(*b, ".json-2") == -1 || renamedHandle == -1) {
    failures |= 1;
  }
  // Renamed: no longer listed, and the handle is the caller's.
  renamed.Forget();
  CloseHandle(reinterpret_cast<HANDLE>(renamedHandle));
  std::error_code ec;
  fs::rename(dir / "a/.tmp-3", dir / "a/done.json", ec);
  if (ec) failures |= 1;
  AbandonWrites();
  LiveTemporary late;
  if (late.Create(*a, ".tmp-late") != -1 || errno != ECANCELED) failures |= 2;
  if (SaveBase64ToFile("YQ==", (dir / "a").string() + "/", {"f.json"})) failures |= 4;
  if (WriteJsonTextFile((dir / "b/vexlat.json").string(), "{}")) failures |= 8;
  if (fs::exists(dir / "a/.tmp-late")) failures |= 16;
  // Ends without closing a handle, as the exit hook's process does.
  ExitProcess(static_cast<UINT>(failures));
}

}  // namespace
}  // namespace vexlat::file
