#include "internal/term/program.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "internal/term/exit_hook.hpp"
#include "tests/support/print_case.hpp"

namespace term {
namespace {

using vexlat::testsupport::PrintTo;

using namespace std::chrono_literals;

struct TextMsg {
  std::string text;
};
struct TickMsg {
  WallClock::time_point at;
  int n = 0;
};
using Msg = std::variant<KeyMsg, WindowSizeMsg, TextMsg, TickMsg>;

constexpr std::string_view kSetup = "\x1b[?25l\x1b[?2004h";
constexpr std::string_view kTeardown = "\x1b[?2004l\x1b[?25h";

// A model scripted by lambdas that logs every call with its thread.
class Scripted : public Model<Msg> {
 public:
  std::function<Cmd<Msg>()> init = [] { return Cmd<Msg>{}; };
  std::function<Cmd<Msg>(const Msg&)> update = [](const Msg& msg) {
    if (auto* key = std::get_if<KeyMsg>(&msg); key && key->name == "q") return Cmd<Msg>::Quit();
    return Cmd<Msg>{};
  };
  std::function<std::string()> view = [this] { return "n=" + std::to_string(log.size()); };

  std::vector<std::string> log;
  int exitStatus = 0;  // what ExitStatus answers
  int statusAsked = 0;
  std::thread::id loopThread = std::this_thread::get_id();
  bool offLoop = false;

  Cmd<Msg> Init() override {
    check();
    log.push_back("init");
    return init();
  }
  Cmd<Msg> Update(const Msg& msg) override {
    check();
    if (auto* key = std::get_if<KeyMsg>(&msg)) log.push_back("key:" + key->name);
    if (auto* text = std::get_if<TextMsg>(&msg)) log.push_back("text:" + text->text);
    if (auto* tick = std::get_if<TickMsg>(&msg)) log.push_back("tick:" + std::to_string(tick->n));
    if (auto* size = std::get_if<WindowSizeMsg>(&msg))
      log.push_back("size:" + std::to_string(size->width) + "x" + std::to_string(size->height));
    return update(msg);
  }
  std::string View() override {
    check();
    return view();
  }
  int ExitStatus() override {
    check();
    ++statusAsked;
    return exitStatus;
  }

 private:
  void check() {
    if (std::this_thread::get_id() != loopThread) offLoop = true;
  }
};

// Input and output through pipes: no terminal, so no raw mode and no size.
// Exit hooks that leave a trace: a count, and a byte in a pipe that a death
// test's parent reads.
std::atomic<int> hookRuns{0};
void countingHook() noexcept { hookRuns.fetch_add(1); }
int hookPipe = -1;
void pipeHook() noexcept {
  ssize_t ignored = write(hookPipe, "h", 1);
  (void)ignored;
}
struct HookSet {
  explicit HookSet(ExitHook hook) {
    hookRuns.store(0);
    SetExitHook(hook);
  }
  ~HookSet() { SetExitHook(nullptr); }
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
  }
  void TearDown() override {
    for (int fd : {in[0], in[1], out[0], out[1]})
      if (fd >= 0) close(fd);
  }
  void type(std::string_view bytes) { ASSERT_EQ(write(in[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  std::expected<int, std::string> run(Scripted& model) {
    Program<Msg> program(model, ProgramOptions{in[0], out[1]});
    return program.Run();
  }
  std::string output() {
    std::string all;
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) all.append(buf, static_cast<std::size_t>(n));
    return all;
  }
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
};

TEST_F(ProgramTest, InitThenOneMessageAtATimeOnTheLoop) {
  Scripted model;
  type("ab\x1b[Aq");
  ASSERT_TRUE(run(model));
  EXPECT_EQ(model.log, (std::vector<std::string>{"init", "key:a", "key:b", "key:up", "key:q"}));
  EXPECT_FALSE(model.offLoop);
  std::string bytes = output();
  // Set-up, the first frame right after Init, and at quit the last view, its
  // last line erased, cursor shown and paste off.
  const std::string first = std::string(kSetup) + "\rn=1\x1b[K\r";
  EXPECT_EQ(bytes.substr(0, first.size()), first);
  EXPECT_TRUE(bytes.ends_with("\rn=5\x1b[K\r\r\x1b[2K" + std::string(kTeardown))) << bytes;
}

// The model chooses the status of a run that ends without an error, and it is
// asked after the last message: a quit from a screen that reports a failure.
TEST_F(ProgramTest, QuitEndsWithTheStatusTheModelChoosesLast) {
  Scripted model;
  model.update = [&model](const Msg& msg) {
    const auto* key = std::get_if<KeyMsg>(&msg);
    if (key && key->name == "f") model.exitStatus = 1;
    return key && key->name == "q" ? Cmd<Msg>::Quit() : Cmd<Msg>{};
  };
  type("q");
  auto result = run(model);
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, 0);
  type("xfq");
  result = run(model);
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, 1);
  EXPECT_EQ(model.statusAsked, 2);
}

TEST_F(ProgramTest, UnchangedViewWritesNothing) {
  Scripted model;
  model.view = [] { return std::string("same"); };
  type("abcq");
  ASSERT_TRUE(run(model));
  EXPECT_EQ(output(), std::string(kSetup) + "\rsame\x1b[K\r" + "\r\x1b[2K" + std::string(kTeardown));
}

TEST_F(ProgramTest, QuitFromInitDrawsTheViewOnce) {
  Scripted model;
  model.init = [] { return Cmd<Msg>::Quit(); };
  ASSERT_TRUE(run(model));
  EXPECT_EQ(output(), std::string(kSetup) + "\rn=1\x1b[K\r\r\x1b[2K" + std::string(kTeardown));
}

TEST_F(ProgramTest, CommandsRunInTheBackgroundAndTheirMessagesComeBack) {
  Scripted model;
  std::atomic<bool> workOffLoop{false};
  const auto loop = std::this_thread::get_id();
  model.init = [&] {
    return Cmd<Msg>::Batch({Cmd<Msg>::Run([&]() -> std::optional<Msg> {
                              workOffLoop = std::this_thread::get_id() != loop;
                              return Msg{TextMsg{"done"}};
                            }),
                            Cmd<Msg>::Run([]() -> std::optional<Msg> { return std::nullopt; }), Cmd<Msg>{}});
  };
  model.update = [](const Msg& msg) {
    return std::holds_alternative<TextMsg>(msg) ? Cmd<Msg>::Quit() : Cmd<Msg>{};
  };
  ASSERT_TRUE(run(model));
  EXPECT_EQ(model.log, (std::vector<std::string>{"init", "text:done"}));
  EXPECT_TRUE(workOffLoop);
  EXPECT_FALSE(model.offLoop);
}

TEST_F(ProgramTest, TimersFireOnceInDeadlineOrderWithTheirTime) {
  Scripted model;
  const auto start = WallClock::now();
  std::vector<WallClock::time_point> fired;
  model.init = [] {
    auto tick = [](int n) { return [n](WallClock::time_point at) { return Msg{TickMsg{at, n}}; }; };
    return Cmd<Msg>::Batch({Cmd<Msg>::Timer(60ms, tick(2)), Cmd<Msg>::Timer(20ms, tick(1))});
  };
  model.update = [&](const Msg& msg) {
    auto* tick = std::get_if<TickMsg>(&msg);
    if (!tick) return Cmd<Msg>{};
    fired.push_back(tick->at);
    return tick->n == 2 ? Cmd<Msg>::Quit() : Cmd<Msg>{};
  };
  ASSERT_TRUE(run(model));
  EXPECT_EQ(model.log, (std::vector<std::string>{"init", "tick:1", "tick:2"}));
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_GE(fired[0] - start, 20ms);
  EXPECT_GE(fired[1] - start, 60ms);
  EXPECT_LT(fired[1] - start, 5s);
}

TEST_F(ProgramTest, QuitDoesNotWaitForBlockedWorkAndLatePostsAreIgnored) {
  Scripted model;
  auto release = std::make_shared<std::promise<void>>();
  auto finished = std::make_shared<std::promise<void>>();
  auto releaseFuture = release->get_future().share();
  auto finishedFuture = finished->get_future();
  model.init = [&] {
    return Cmd<Msg>::Batch({Cmd<Msg>::Run([releaseFuture, finished]() -> std::optional<Msg> {
                              releaseFuture.wait();
                              // Posted after Run returned: dropped, no crash, no race.
                              struct Done {
                                std::shared_ptr<std::promise<void>> p;
                                ~Done() { p->set_value(); }
                              } done{finished};
                              return Msg{TextMsg{"late"}};
                            }),
                            Cmd<Msg>::Quit()});
  };
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(run(model));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  release->set_value();
  ASSERT_EQ(finishedFuture.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(model.log, std::vector<std::string>{"init"});
}

TEST_F(ProgramTest, ManyUpdatesAreDrawnAtMostSixtyTimesASecond) {
  Scripted model;
  int counter = 0;
  model.view = [&] { return "count " + std::to_string(counter); };
  model.init = [] {
    return Cmd<Msg>::Run([]() -> std::optional<Msg> { return Msg{TextMsg{"go"}}; });
  };
  model.update = [&](const Msg& msg) {
    if (!std::holds_alternative<TextMsg>(msg)) return Cmd<Msg>{};
    if (++counter == 300) return Cmd<Msg>::Quit();
    return Cmd<Msg>::Run([]() -> std::optional<Msg> { return Msg{TextMsg{"again"}}; });
  };
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(run(model));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::string bytes = output();
  std::size_t frames = 0;
  for (std::size_t pos = 0; (pos = bytes.find("count", pos)) != std::string::npos; ++pos) ++frames;
  EXPECT_LE(static_cast<double>(frames), seconds * 60.0 + 3.0) << frames << " frames in " << seconds << " s";
  EXPECT_TRUE(bytes.find("count 300") != std::string::npos);
}

TEST_F(ProgramTest, EndOfPipeInputKeepsTheProgramRunning) {
  Scripted model;
  model.init = [] { return Cmd<Msg>::Timer(50ms, [](WallClock::time_point at) { return Msg{TickMsg{at, 1}}; }); };
  model.update = [](const Msg& msg) {
    return std::holds_alternative<TickMsg>(msg) ? Cmd<Msg>::Quit() : Cmd<Msg>{};
  };
  type("x");
  close(in[1]);
  in[1] = -1;
  ASSERT_TRUE(run(model));
  EXPECT_EQ(model.log, (std::vector<std::string>{"init", "key:x", "tick:1"}));
}

// With no timer and no further input, only the loop's own wake-up can end a
// paste whose end marker never comes.
TEST_F(ProgramTest, UnterminatedPasteArrivesAfterThePauseWithoutFurtherInput) {
  Scripted model;
  model.init = [] { return Cmd<Msg>::Timer(20s, [](WallClock::time_point at) { return Msg{TickMsg{at, 1}}; }); };
  model.update = [](const Msg& msg) { return std::holds_alternative<KeyMsg>(msg) ? Cmd<Msg>::Quit() : Cmd<Msg>{}; };
  type("\x1b[200~ab");
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(run(model));
  EXPECT_EQ(model.log, (std::vector<std::string>{"init", "key:[ab]"}));
  EXPECT_GE(std::chrono::steady_clock::now() - start, InputParser::kPasteTimeout);
}

TEST_F(ProgramTest, UnreadableInputEndsWithAnError) {
  Scripted model;
  Program<Msg> program(model, ProgramOptions{999, out[1]});  // not an open descriptor
  auto result = program.Run();
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("error reading input"), std::string::npos) << result.error();
  EXPECT_TRUE(output().ends_with(kTeardown));
}

// An output that takes no more bytes (here a pipe nobody reads, with SIGPIPE
// ignored as a shell may leave it) ends the run with an error, however the
// model goes on: nothing is silently lost, and nothing spins.
TEST_F(ProgramTest, UnwritableOutputEndsWithAnError) {
  struct sigaction ignore {}, previous{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previous);
  close(out[0]);
  out[0] = -1;
  Scripted model;
  model.init = [] { return Cmd<Msg>::Timer(10s, [](WallClock::time_point at) { return Msg{TickMsg{at, 1}}; }); };
  auto result = run(model);
  sigaction(SIGPIPE, &previous, nullptr);
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("error writing output: "), std::string::npos) << result.error();
  EXPECT_EQ(model.log, (std::vector<std::string>{"init"}));
}

// The thread sanitizer defers a signal's handler to its next interception point;
// a handler deferred while the loop enters poll() can stay pending for good, so
// the signal paths are checked in the other builds and through the example program.
#if defined(__SANITIZE_THREAD__)
#define SKIP_UNDER_THREAD_SANITIZER() GTEST_SKIP() << "signal delivery is deferred by the thread sanitizer"
#else
#define SKIP_UNDER_THREAD_SANITIZER() (void)0
#endif

TEST_F(ProgramTest, SigtermEndsLikeQuit) {
  SKIP_UNDER_THREAD_SANITIZER();
  const HookSet hook(countingHook);
  Scripted model;
  model.init = [] {
    return Cmd<Msg>::Run([]() -> std::optional<Msg> {
      kill(getpid(), SIGTERM);
      return std::nullopt;
    });
  };
  model.exitStatus = 3;  // the model's choice holds as after a quit
  auto result = run(model);
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, 3);
  EXPECT_TRUE(output().ends_with("\r\x1b[2K" + std::string(kTeardown)));
  EXPECT_EQ(model.log, std::vector<std::string>{"init"});
  EXPECT_EQ(hookRuns.load(), 1) << "from the handler, before the loop ends";
}

TEST_F(ProgramTest, SigintFromOutsideEndsWithAnError) {
  SKIP_UNDER_THREAD_SANITIZER();
  const HookSet hook(countingHook);
  Scripted model;
  model.init = [] {
    return Cmd<Msg>::Run([]() -> std::optional<Msg> {
      kill(getpid(), SIGINT);
      return std::nullopt;
    });
  };
  model.exitStatus = 3;  // not asked: the run failed
  auto result = run(model);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "program was interrupted");
  EXPECT_EQ(model.statusAsked, 0);
  EXPECT_TRUE(output().ends_with(kTeardown));
  // The handlers are gone again: SIGINT is back to what it was.
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
  EXPECT_EQ(hookRuns.load(), 1);
}

// A signal ignored when the program starts (nohup, a job started in the
// background by a script) stays ignored while it runs and after; the others
// are routed to the runtime meanwhile and put back after.
TEST_F(ProgramTest, SignalsIgnoredAtStartStayIgnored) {
  const int signals[] = {SIGTERM, SIGINT, SIGWINCH, SIGHUP, SIGQUIT, SIGPIPE};
  for (int ignored : signals) {
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(sigaction(ignored, &ignore, &previous), 0);
    std::vector<std::pair<int, bool>> duringRun;  // signal, ignored
    Scripted model;
    model.init = [&] {
      for (int sig : signals) {
        struct sigaction now {};
        sigaction(sig, nullptr, &now);
        duringRun.emplace_back(sig, now.sa_handler == SIG_IGN);
      }
      return Cmd<Msg>::Quit();
    };
    ASSERT_TRUE(run(model));
    struct sigaction after {};
    sigaction(ignored, nullptr, &after);
    sigaction(ignored, &previous, nullptr);
    EXPECT_EQ(after.sa_handler, SIG_IGN) << strsignal(ignored);
    ASSERT_EQ(duringRun.size(), std::size(signals));
    for (const auto& [sig, isIgnored] : duringRun) {
      EXPECT_EQ(isIgnored, sig == ignored) << "while " << strsignal(ignored) << " is ignored: " << strsignal(sig);
    }
  }
}

// A pseudo-terminal as the terminal: raw mode, window size at start and on SIGWINCH.
class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize ws{};
    ws.ws_col = 12;
    ws.ws_row = 5;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    reader = std::thread([this] {
      char buf[4096];
      ssize_t n;
      while ((n = read(master, buf, sizeof buf)) > 0) {
        std::lock_guard lock(mutex);
        screen.append(buf, static_cast<std::size_t>(n));
      }
    });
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
