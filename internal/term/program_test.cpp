#include "internal/term/program.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "tests/support/scripted_program.hpp"

namespace term {
namespace {

using namespace term::programtest;

using namespace std::chrono_literals;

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
  std::expected<RunEnd, std::string> run(Scripted& model) {
    ProgramOptions options{in[0], out[1]};
    options.stopSignals = stopSignals;
    Program<Msg> program(model, options);
    return program.Run();
  }
  std::expected<RunEnd, std::string> run(Scripted& model, SteppedClock& clock) {
    Program<Msg> program(model, ProgramOptions{in[0], out[1], clock.Now()});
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
  std::vector<int> stopSignals;  // the run's ProgramOptions::stopSignals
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
  EXPECT_EQ(result->exitStatus, 0);
  type("xfq");
  result = run(model);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitStatus, 1);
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
  // The work is let go only once Run has returned, so a Run that waited for it
  // would never return; the watchdog turns that hang into a failure, whatever
  // the machine's speed.
  std::promise<void> returned;
  std::atomic<bool> watchdogReleased{false};
  std::thread watchdog([&release, &watchdogReleased, returnedFuture = returned.get_future()]() mutable {
    if (returnedFuture.wait_for(60s) == std::future_status::ready) return;
    watchdogReleased = true;
    release->set_value();
  });
  const auto ran = run(model);
  returned.set_value();
  watchdog.join();
  ASSERT_FALSE(watchdogReleased) << "Run waited for the blocked work";
  ASSERT_TRUE(ran);
  release->set_value();
  ASSERT_EQ(finishedFuture.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(model.log, std::vector<std::string>{"init"});
}

// Every update takes a millisecond of the loop's clock: 300 of them leave room for 18 frames.
TEST_F(ProgramTest, ManyUpdatesAreDrawnAtMostSixtyTimesASecond) {
  Scripted model;
  SteppedClock clock;
  int counter = 0;
  model.view = [&] { return "count " + std::to_string(counter); };
  model.init = [] {
    return Cmd<Msg>::Run([]() -> std::optional<Msg> { return Msg{TextMsg{"go"}}; });
  };
  model.update = [&](const Msg& msg) {
    if (!std::holds_alternative<TextMsg>(msg)) return Cmd<Msg>{};
    clock.time += 1ms;
    if (++counter == 300) return Cmd<Msg>::Quit();
    return Cmd<Msg>::Run([]() -> std::optional<Msg> { return Msg{TextMsg{"again"}}; });
  };
  const auto start = clock.time;
  ASSERT_TRUE(run(model, clock));
  const double seconds = std::chrono::duration<double>(clock.time - start).count();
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
// paste whose end marker never comes. Every look at the clock is a pause as long
// as the paste's, so the loop has no real time to wait.
TEST_F(ProgramTest, UnterminatedPasteArrivesAfterThePauseWithoutFurtherInput) {
  Scripted model;
  SteppedClock clock{.step = InputParser::kPasteTimeout};
  model.init = [] { return Cmd<Msg>::Timer(20s, [](WallClock::time_point at) { return Msg{TickMsg{at, 1}}; }); };
  std::chrono::steady_clock::time_point pastedAt{};
  model.update = [&](const Msg& msg) {
    if (!std::holds_alternative<KeyMsg>(msg)) return Cmd<Msg>{};
    pastedAt = clock.time;
    return Cmd<Msg>::Quit();
  };
  type("\x1b[200~ab");
  const auto start = clock.time;
  ASSERT_TRUE(run(model, clock));
  EXPECT_EQ(model.log, (std::vector<std::string>{"init", "key:[ab]"}));
  EXPECT_GE(pastedAt - start, InputParser::kPasteTimeout);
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
  EXPECT_EQ(result->exitStatus, 3);
  EXPECT_EQ(result->stopSignal, 0);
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

// A stop signal the program names ends the run as a quit would (the last
// view drawn, the terminal put back) after the exit hook, and the run says
// which it was: the program, not the runtime, ends the process on it.
TEST_F(ProgramTest, AStopSignalEndsTheRunAndSaysWhich) {
  SKIP_UNDER_THREAD_SANITIZER();
  const HookSet hook(countingHook);
  stopSignals = {SIGHUP, SIGUSR1};
  Scripted model;
  model.init = [] {
    return Cmd<Msg>::Run([]() -> std::optional<Msg> {
      kill(getpid(), SIGUSR1);
      return std::nullopt;
    });
  };
  auto result = run(model);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->stopSignal, SIGUSR1);
  EXPECT_TRUE(output().ends_with("\r\x1b[2K" + std::string(kTeardown)));
  EXPECT_EQ(hookRuns.load(), 1) << "from the handler, before the loop ends";
  struct sigaction now {};
  sigaction(SIGUSR1, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL) << "put back after the run";
}

// A signal ignored when the program starts (nohup, a job started in the
// background by a script) stays ignored while it runs and after; the others
// are routed to the runtime meanwhile and put back after.
TEST_F(ProgramTest, SignalsIgnoredAtStartStayIgnored) {
  const int signals[] = {SIGTERM, SIGINT,  SIGWINCH,  SIGHUP,  SIGQUIT, SIGPIPE,
                         SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU};
  stopSignals = {SIGHUP, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU};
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

}  // namespace
}  // namespace term
