// The terminal comes back as it was however a run ends: normally, by an
// exception, by a crash on the loop or in a command, by a signal from outside.
#include "internal/term/program.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <latch>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "internal/term/style.hpp"
#include "tests/support/print_case.hpp"
#include "tests/support/scripted_program.hpp"

namespace term {
namespace {

using vexlat::testsupport::PrintTo;
using namespace term::programtest;

using namespace std::chrono_literals;

// A pseudo-terminal as the terminal: raw mode, window size at start and on SIGWINCH.
class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize ws{};
    ws.ws_col = 12;
    ws.ws_row = 5;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    // The death tests fork right after this: the reader must be past its
    // start-up, where the sanitizer's allocator may hold a lock that the
    // child would then wait on for ever.
    std::latch started(1);
    reader = std::thread([this, &started] {
      started.count_down();
      char buf[4096];
      ssize_t n;
      while ((n = read(master, buf, sizeof buf)) > 0) {
        std::lock_guard lock(mutex);
        screen.append(buf, static_cast<std::size_t>(n));
      }
    });
    started.wait();
  }
  void TearDown() override {
    close(slave);
    reader.join();  // the master reads EOF/EIO once the slave is closed
    close(master);
  }
  std::string seen() {
    std::lock_guard lock(mutex);
    return screen;
  }
  int master = -1, slave = -1;
  termios before{};
  std::thread reader;
  std::mutex mutex;
  std::string screen;
};

TEST_F(PtyTest, RawModeSizeMessagesCutLinesAndRestore) {
  Scripted model;
  int pty = slave;
  model.view = [] { return std::string("0123456789abcdefghij\nok"); };
  model.update = [pty](const Msg& msg) {
    if (auto* size = std::get_if<WindowSizeMsg>(&msg); size && size->width == 12) {
      termios mode{};
      tcgetattr(pty, &mode);
      if ((mode.c_lflag & (ICANON | ECHO | ISIG)) != 0) return Cmd<Msg>::Quit();  // not raw: fail below
      winsize ws{};
      ws.ws_col = 30;
      ws.ws_row = 7;
      ioctl(pty, TIOCSWINSZ, &ws);
      raise(SIGWINCH);
    }
    if (auto* size = std::get_if<WindowSizeMsg>(&msg); size && size->width == 30) return Cmd<Msg>::Quit();
    return Cmd<Msg>{};
  };
  Program<Msg> program(model, ProgramOptions{slave, slave});
  ASSERT_TRUE(program.Run());
  EXPECT_EQ(model.log, (std::vector<std::string>{"init", "size:12x5", "size:30x7"}));
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  // Give the reader a moment to collect the last bytes.
  for (int i = 0; i < 100 && !seen().ends_with(kTeardown); ++i) std::this_thread::sleep_for(10ms);
  std::string bytes = seen();
  EXPECT_NE(bytes.find("\r0123456789ab\r\nok\x1b[K\r"), std::string::npos) << bytes;  // cut at 12, no erase
  EXPECT_NE(bytes.find("\x1b[J0123456789abcdefghij\x1b[K\r\nok"), std::string::npos) << bytes;  // repainted at 30
  EXPECT_TRUE(bytes.ends_with(kTeardown));
}

// Views are styled for the session's own output, here a terminal, even when
// standard output is a pipe or a file.
TEST_F(PtyTest, ViewsAreStyledForTheSessionsOutput) {
  const ColorProfile before = OutputColorProfile();
  setenv("TERM", "xterm", 1);
  unsetenv("NO_COLOR");
  unsetenv("COLORTERM");
  Scripted model;
  model.view = [] { return Style().Bold().Render("hi"); };
  model.update = [](const Msg&) { return Cmd<Msg>::Quit(); };
  Program<Msg> program(model, ProgramOptions{slave, slave});
  ASSERT_TRUE(program.Run());
  EXPECT_EQ(OutputColorProfile(), ColorProfile::Ansi16);
  UseOutputColorProfile(before);
  for (int i = 0; i < 100 && !seen().ends_with(kTeardown); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_NE(seen().find("\x1b[1mhi"), std::string::npos) << seen();
}

// The first Update (the window size) throws or crashes.
TEST_F(PtyTest, ExceptionFromTheModelRestoresTheTerminal) {
  Scripted model;
  model.update = [](const Msg&) -> Cmd<Msg> { throw std::runtime_error("broken invariant"); };
  Program<Msg> program(model, ProgramOptions{slave, slave});
  EXPECT_THROW((void)program.Run(), std::runtime_error);
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  for (int i = 0; i < 100 && !seen().ends_with(kTeardown); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(seen().ends_with(kTeardown)) << seen();
}

// Recursion the compiler cannot turn into a loop: every frame keeps its buffer
// alive across the call. The bound is never reached; it only hides the
// endlessness from the compiler.
volatile int overflowBound = 1 << 30;
int overflowStack(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth >= overflowBound) return frame[0];
  return overflowStack(depth + 1) + frame[0];
}

struct CrashCase {
  const char* label;
  std::function<Cmd<Msg>(const Msg&)> update;
};

class CrashTest : public PtyTest, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(CrashTest, RestoresTheTerminal) {
  // A fault's handler is deferred like any signal's under the thread sanitizer.
  if (std::string_view(GetParam().label).starts_with("stack_overflow")) SKIP_UNDER_THREAD_SANITIZER();
  GTEST_FLAG_SET(death_test_style, "fast");
  int hookOut[2];
  ASSERT_EQ(pipe(hookOut), 0);
  fcntl(hookOut[0], F_SETFL, O_NONBLOCK);
  hookPipe = hookOut[1];
  const HookSet hook(pipeHook);
  EXPECT_DEATH(
      {
        Scripted model;
        model.update = GetParam().update;
        Program<Msg> program(model, ProgramOptions{slave, slave});
        (void)program.Run();
      },
      "");
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  for (int i = 0; i < 100 && seen().find("\x1b[?25h") == std::string::npos; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_NE(seen().find("\x1b[?2004l\x1b[?25h"), std::string::npos);
  char ran[8] = {};
  // std::terminate's abort() comes by the SIGABRT handler too: a second run.
  EXPECT_GE(read(hookOut[0], ran, sizeof ran), 1) << "the exit hook runs on the way down";
  close(hookOut[0]);
  close(hookOut[1]);
}

INSTANTIATE_TEST_SUITE_P(
    Crashes, CrashTest,
    ::testing::Values(
        CrashCase{"terminate", [](const Msg&) -> Cmd<Msg> { std::terminate(); }},
        // The handler runs on the alternate signal stack: the thread's own is used up.
        CrashCase{"stack_overflow_on_the_loop",
                  [](const Msg&) -> Cmd<Msg> {
                    (void)overflowStack(0);
                    return {};
                  }},
        CrashCase{"stack_overflow_in_a_command",
                  [](const Msg&) {
                    return Cmd<Msg>::Run([]() -> std::optional<Msg> {
                      (void)overflowStack(0);
                      return std::nullopt;
                    });
                  }}),
    vexlat::testsupport::CaseLabel{});

// The signals from outside whose default ends the process, but SIGTERM and
// SIGINT, which the runtime knows itself: a hang-up, a supervisor's timers and
// user signals, the CPU limit. Named as the program's stop signals, each runs
// the exit hook, ends the run and puts the terminal back; the run says which
// came, and the program ends its process on it.
struct StopSignalCase {
  const char* label;
  int sig;
};

class StopSignalTest : public PtyTest, public ::testing::WithParamInterface<StopSignalCase> {};

TEST_P(StopSignalTest, RunsTheHookRestoresTheTerminalAndSaysWhich) {
  SKIP_UNDER_THREAD_SANITIZER();
  const int sig = GetParam().sig;
  const HookSet hook(countingHook);
  Scripted model;
  model.update = [sig](const Msg&) -> Cmd<Msg> {
    kill(getpid(), sig);  // as kill(1) does, while the loop runs
    return {};
  };
  ProgramOptions options{slave, slave};
  options.stopSignals = {SIGHUP, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU};
  Program<Msg> program(model, options);
  auto ended = program.Run();
  ASSERT_TRUE(ended) << ended.error();
  EXPECT_EQ(ended->stopSignal, sig);
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  for (int i = 0; i < 100 && seen().find("\x1b[?25h") == std::string::npos; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_NE(seen().find("\x1b[?2004l\x1b[?25h"), std::string::npos);
  EXPECT_EQ(hookRuns.load(), 1) << "the exit hook runs once, from the handler";
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest,
                         ::testing::Values(StopSignalCase{"hangup", SIGHUP}, StopSignalCase{"alarm", SIGALRM},
                                           StopSignalCase{"user1", SIGUSR1}, StopSignalCase{"user2", SIGUSR2},
                                           StopSignalCase{"virtual_timer", SIGVTALRM},
                                           StopSignalCase{"profiling_timer", SIGPROF},
                                           StopSignalCase{"cpu_limit", SIGXCPU}),
                         vexlat::testsupport::CaseLabel{});

// The process may end while a command is still blocked, without a crash or a sanitizer report.
void runWithBlockedCommandThenExit() {
  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) std::exit(3);
  Scripted model;
  model.init = [] {
    return Cmd<Msg>::Batch({Cmd<Msg>::Run([]() -> std::optional<Msg> {
                              pause();  // blocked for good
                              return Msg{TextMsg{"never"}};
                            }),
                            Cmd<Msg>::Quit()});
  };
  Program<Msg> program(model, ProgramOptions{in[0], out[1]});
  std::exit(program.Run() ? 0 : 4);
}

TEST(ProgramExit, ProcessEndsWhileACommandIsBlocked) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(runWithBlockedCommandThenExit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace term
