// The headless pull's crash handling on Windows. Quitting cannot be undone, so
// each case runs in a child: this test binary again, holding a live temporary
// file as a pull in the middle of a write does, then crashing.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include "internal/app/stop_signals.hpp"
#include "internal/core/file/folder_walk.hpp"
#include "internal/core/file/live_temporaries.hpp"
#include "tests/support/rerun_self_windows.hpp"

namespace vexlat::app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFolder = "VEXLAT_TEST_STOP_FOLDER";
constexpr const char* kCrash = "VEXLAT_TEST_STOP_CRASH";

// The child's exit code, for the crash named `crash` (ASCII).
DWORD runChild(const fs::path& folder, const char* crash) {
  const auto wide = [](std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); };
  return vexlat::testing::RerunSelf("StopSignalsWindowsChild.*",
                                    {{wide(kFolder), folder.wstring()}, {wide(kCrash), wide(crash)}});
}

TEST(StopSignalsWindowsTest, ACrashEndsAsTheCrashAndLeavesNoTemporaryFile) {
  const fs::path folder = fs::temp_directory_path() / ("vexlat-stop-" + std::to_string(std::random_device()()));
  fs::create_directories(folder);
  const struct {
    const char* crash;
    DWORD status;
  } cases[] = {
      // Through the filter installed before, as vexlat.exe's own ends a crash.
      {"access", EXCEPTION_ACCESS_VIOLATION},
      {"divide", EXCEPTION_INT_DIVIDE_BY_ZERO},
      // abort(), the end of std::terminate: the C runtime's status 3.
      {"abort", 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runChild(folder, c.crash), c.status) << c.crash << ": 90 means the temporary file was not made";
    EXPECT_FALSE(fs::exists(folder / ".tmp-held")) << c.crash;
    fs::remove(folder / ".tmp-held");
  }
  fs::remove_all(folder);
}

// The filter before the pull's: ends the process with the crash's code.
LONG WINAPI endWithTheCrashsCode(EXCEPTION_POINTERS* crash) {
  TerminateProcess(GetCurrentProcess(), crash->ExceptionRecord->ExceptionCode);
  return EXCEPTION_CONTINUE_SEARCH;
}

// The child of the test above; skipped in any other run.
TEST(StopSignalsWindowsChild, HoldsATemporaryFileThenCrashes) {
  const char* folder = std::getenv(kFolder);
  const char* crash = std::getenv(kCrash);
  if (folder == nullptr || crash == nullptr) GTEST_SKIP() << "run by ACrashEndsAsTheCrashAndLeavesNoTemporaryFile";
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(endWithTheCrashsCode);
  InstallStopSignals();
  auto open = file::OpenFolder(folder, false);
  file::LiveTemporary temp;
  if (!open || temp.Create(*open, ".tmp-held") == -1) ExitProcess(90);
  const std::string what = crash;
  if (what == "abort") std::abort();
  RaiseException(what == "access" ? EXCEPTION_ACCESS_VIOLATION : EXCEPTION_INT_DIVIDE_BY_ZERO, 0, 0, nullptr);
  ExitProcess(91);  // the crash did not end the process
}

}  // namespace
}  // namespace vexlat::app
