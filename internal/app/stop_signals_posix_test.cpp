#include "internal/app/stop_signals.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "internal/core/file/file.hpp"
#include "internal/core/file/live_temporaries.hpp"

namespace vexlat::app {
namespace {

namespace fs = std::filesystem;

// Signals and quitting cannot be undone: each case runs in a child process
// that holds a live temporary file, as a pull in the middle of a write does,
// and then receives the signal.
struct StopSignalsTest : ::testing::Test {
  fs::path dir;

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vexlat-stop-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // The child's wait status. `ignoredBefore` is a signal set to SIG_IGN before
  // the handlers are installed (as nohup leaves SIGHUP).
  int raiseInChild(int sig, int ignoredBefore = 0) {
    const pid_t child = ::fork();
    if (child != 0) {
      int status = 0;
      EXPECT_EQ(::waitpid(child, &status, 0), child);
      return status;
    }
    if (ignoredBefore != 0) ::signal(ignoredBefore, SIG_IGN);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);  // the crash cases leave no core file here
    InstallStopSignals();
    auto folder = file::OpenFolder(dir.string(), false);
    file::LiveTemporary temp;
    if (!folder || temp.Create(*folder, ".tmp-held") < 0) ::_exit(90);
    ::raise(sig);
    // Still here: the signal did not end the process.
    temp.Forget();  // leave the file, so the parent can tell this road from the other
    ::_exit(91);
  }
};

// Every signal whose default would end the pull, the CPU limit's included.
const struct {
  int sig;
  int status;
} kStopCases[] = {{SIGINT, 130},  {SIGTERM, 143}, {SIGHUP, 129},    {SIGALRM, 128 + SIGALRM},
                  {SIGUSR1, 128 + SIGUSR1}, {SIGUSR2, 128 + SIGUSR2}, {SIGVTALRM, 128 + SIGVTALRM},
                  {SIGPROF, 128 + SIGPROF}, {SIGXCPU, 128 + SIGXCPU}};

TEST_F(StopSignalsTest, EachStopSignalEndsWithItsStatusAndNoTemporaryFile) {
  for (const auto& c : kStopCases) {
    const int status = raiseInChild(c.sig);
    ASSERT_TRUE(WIFEXITED(status)) << c.sig << ": ended by the signal itself, without the cleanup";
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.sig;
    EXPECT_FALSE(fs::exists(dir / ".tmp-held")) << c.sig;
  }
}

TEST_F(StopSignalsTest, ASignalIgnoredAtStartStaysIgnored) {
  // nohup leaves SIGHUP ignored; a shell script's background job, SIGINT; any
  // of them may be ignored by whoever started the pull.
  for (const auto& c : kStopCases) {
    const int sig = c.sig;
    const int status = raiseInChild(sig, sig);
    ASSERT_TRUE(WIFEXITED(status)) << sig;
    EXPECT_EQ(WEXITSTATUS(status), 91) << sig << ": the process goes on";
    EXPECT_TRUE(fs::exists(dir / ".tmp-held")) << sig;
    fs::remove(dir / ".tmp-held");
  }
}

TEST_F(StopSignalsTest, ACrashEndsAsTheCrashAndLeavesNoTemporaryFile) {
  for (int sig : {SIGABRT, SIGFPE}) {
    const int status = raiseInChild(sig);
    ASSERT_TRUE(WIFSIGNALED(status)) << sig << ": a crash must still end by its signal";
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_FALSE(fs::exists(dir / ".tmp-held")) << sig;
  }
}

TEST_F(StopSignalsTest, AClosedPipeOrTheFileSizeLimitIsAnErrorOfTheWriteNotTheEnd) {
  for (int sig : {SIGPIPE, SIGXFSZ}) {
    const int status = raiseInChild(sig);
    ASSERT_TRUE(WIFEXITED(status)) << sig << " ended the process";
    EXPECT_EQ(WEXITSTATUS(status), 91) << sig;
    fs::remove(dir / ".tmp-held");
  }
}

TEST_F(StopSignalsTest, AFileBeyondTheSizeLimitFailsAsAnErrorAndLeavesNoTemporaryFile) {
  const pid_t child = ::fork();
  if (child == 0) {
    InstallStopSignals();
    const rlimit small{16, 16};  // as `ulimit -f` sets it, in bytes here
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) ::_exit(90);
    // 48 bytes: the write of the temporary file goes past the limit.
    const auto written = file::SaveBase64ToFile(std::string(64, 'A'), dir.string(), "fr.json");
    if (written) ::_exit(91);
    ::_exit(written.error().text.find("File too large") != std::string::npos ? 0 : 92);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "91: written anyway; 92: another error";
  EXPECT_TRUE(fs::is_empty(dir)) << "neither the file nor its temporary file";
}

}  // namespace
}  // namespace vexlat::app
