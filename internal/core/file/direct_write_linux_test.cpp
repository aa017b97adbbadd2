// The direct write that follows a refused rename, on real file systems: in a
// private mount namespace (root only, Linux), the target is one file
// bind-mounted from a tiny tmpfs, as a container mounts a single file, so the
// rename onto it fails with EBUSY and the direct write must go into it.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "internal/core/file/file.hpp"
#include "internal/core/file/live_temporaries.hpp"

namespace vexlat::file {
namespace testseam {
// Runs once, inside the next fsync(): when a temporary file is complete and
// about to be renamed.
void (*duringNextSync)() = nullptr;
// As on a system without posix_fallocate: the direct write goes unreserved.
bool noReservation = false;
}  // namespace testseam
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string base64Of(std::size_t size, char fill) {
  // size a multiple of 3: every 3 bytes of `fill` give the same 4 characters.
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto b = static_cast<unsigned char>(fill);
  const std::string quad = {alphabet[b >> 2], alphabet[((b & 3) << 4) | (b >> 4)],
                            alphabet[((b & 15) << 2) | (b >> 6)], alphabet[b & 63]};
  std::string out;
  for (std::size_t i = 0; i < size / 3; ++i) out += quad;
  return out;
}

enum class Quit { No, Before, DuringTheWrite };
enum class Good { Kept, Replaced, MayBeDamaged };

struct Row {
  const char* label;
  const char* tinySize;    // of the tmpfs that holds the good file
  bool fill;               // fill that tmpfs to the last byte first
  std::size_t newSize;     // bytes the pull writes (a multiple of 3)
  Quit quit;
  const char* errorStart;  // nullptr: written; else how the error begins
  const char* errorEnd;    // and how it ends
  Good good;
  bool reserve = true;     // false: as where the system cannot reserve
};

// In the child, inside its own mount namespace: 0 when every row held, else
// the number of the first row that did not (its reason on standard error).
int runRows(const fs::path& base, const Row* rows, int count) {
  if (::unshare(CLONE_NEWNS) != 0) return 77;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
  const fs::path work = base / "work";
  fs::create_directories(work);
  if (::mount("tmpfs", work.c_str(), "tmpfs", 0, "size=4m") != 0) return 77;
  fs::create_directories(work / "locales");
  const std::string good(3000, 'g');
  for (int i = 0; i < count; ++i) {
    const Row& row = rows[i];
    const fs::path tiny = base / ("tiny-" + std::to_string(i));
    fs::create_directories(tiny);
    if (::mount("tmpfs", tiny.c_str(), "tmpfs", 0, (std::string("size=") + row.tinySize).c_str()) != 0) return 77;
    std::ofstream(tiny / "good.json", std::ios::binary) << good;
    fs::permissions(tiny / "good.json", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    if (row.fill) {
      std::ofstream filler(tiny / "filler", std::ios::binary);
      const std::string block(4096, 'f');
      while (filler.write(block.data(), block.size())) {
      }
    }
    const std::string name = std::string(row.label) + ".json";
    std::ofstream(work / "locales" / name) << "";
    if (::mount((tiny / "good.json").c_str(), (work / "locales" / name).c_str(), nullptr, MS_BIND, nullptr) != 0) {
      return 77;
    }
    testseam::noReservation = !row.reserve;
    if (row.quit == Quit::Before) BeginQuitting();
    if (row.quit == Quit::DuringTheWrite) testseam::duringNextSync = [] { BeginQuitting(); };
    const std::string content(row.newSize, 'n');
    auto r = SaveBase64ToFile(base64Of(row.newSize, 'n'), work.string() + "/", "locales/" + name);
    const std::string now = readAll(tiny / "good.json");
    std::string why;
    if (row.errorStart == nullptr && !r) why = "failed: " + r.error().text;
    if (row.errorStart != nullptr && r) why = "was written";
    if (row.errorStart != nullptr && !r) {
      const std::string& text = r.error().text;
      std::string start = row.errorStart;
      start.replace(start.find('*'), 1, work.string() + "/locales/.tmp-");
      std::string end = row.errorEnd;
      if (const auto star = end.find('*'); star != std::string::npos) end.replace(star, 1, work.string() + "/locales/");
      if (!text.starts_with(start) || !text.ends_with(end)) {
        why = "error: " + text;
      }
    }
    if (row.good == Good::Kept && now != good) why += " good file changed to " + std::to_string(now.size()) + " bytes";
    if (row.good == Good::Replaced && now != content) {
      why += " holds " + std::to_string(now.size()) + " bytes, not the new ones";
    }
    // Written into, the file keeps its mode.
    if ((fs::status(tiny / "good.json").permissions() & fs::perms::all) != (fs::perms::owner_read |
                                                                           fs::perms::owner_write |
                                                                           fs::perms::group_read)) {
      why += " lost its mode 0640";
    }
    for (const auto& entry : fs::directory_iterator(work / "locales")) {
      if (entry.path().filename().string().starts_with(".tmp-")) why += " left " + entry.path().string();
    }
    if (!why.empty()) {
      std::fprintf(stderr, "%s: %s\n", row.label, why.c_str());
      return i + 1;
    }
  }
  return 0;
}

TEST(DirectWrite, NeverEmptiesTheGoodFileFirst) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a private mount namespace";
  std::string pattern = (fs::temp_directory_path() / "vexlat-mounts-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path base = pattern;
  // In errorStart, "*" stands for the temporary file's path up to its number;
  // in errorEnd, for the folder of the targets.
  const Row rows[] = {
      // Out of space: the reservation fails before a byte of the good file
      // changes, and the error is the rename's alone.
      {"full", "64k", true, 65535, Quit::No, "rename *", ": Device or resource busy", Good::Kept},
      // Without a reservation the writes run out of space half-way, and the error says so.
      {"unreserved", "64k", true, 65535, Quit::No, "rename *",
       "unreserved.json: Device or resource busy (direct write failed: *unreserved.json may be damaged)",
       Good::MayBeDamaged, false},
      // Room: the new content, cut to its own length.
      {"shorter", "1m", false, 30, Quit::No, nullptr, nullptr, Good::Replaced},
      {"longer", "1m", false, 30000, Quit::No, nullptr, nullptr, Good::Replaced},
      // Quitting: a write under way does not fall back, and no temporary file is begun.
      // Quitting cannot be undone: these come last.
      {"quit_during", "1m", false, 30, Quit::DuringTheWrite, "rename *", ": Device or resource busy", Good::Kept},
      {"quit_before", "1m", false, 30, Quit::Before, "open *", ": Operation canceled", Good::Kept},
  };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(runRows(base, rows, static_cast<int>(std::size(rows))));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  std::error_code ec;
  fs::remove_all(base, ec);  // the mounts went with the child's namespace
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "row " << WEXITSTATUS(status) << " failed (see its reason above)";
}

}  // namespace
}  // namespace vexlat::file

// The test binary's own fsync and posix_fallocate come before the C library's
// for the code linked into it.
extern "C" int posix_fallocate(int fd, off_t offset, off_t length) {
  if (vexlat::file::testseam::noReservation) return EOPNOTSUPP;
  static const auto real = reinterpret_cast<int (*)(int, off_t, off_t)>(::dlsym(RTLD_NEXT, "posix_fallocate"));
  return real(fd, offset, length);
}

extern "C" int fsync(int fd) {
  if (auto hook = std::exchange(vexlat::file::testseam::duringNextSync, nullptr)) hook();
  static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
  return real(fd);
}
