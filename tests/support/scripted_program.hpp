#pragma once

// A scripted model and the exit-hook probes shared by the runtime loop's tests
// and its terminal-restore tests.

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include <unistd.h>

#include "internal/term/exit_hook.hpp"
#include "internal/term/program.hpp"

// The thread sanitizer defers a signal's handler to its next interception point;
// a handler deferred while the loop enters poll() can stay pending for good, so
// the signal paths are checked in the other builds and through the example program.
#if defined(__SANITIZE_THREAD__)
#define SKIP_UNDER_THREAD_SANITIZER() GTEST_SKIP() << "signal delivery is deferred by the thread sanitizer"
#else
#define SKIP_UNDER_THREAD_SANITIZER() (void)0
#endif

namespace term::programtest {

struct TextMsg {
  std::string text;
};
struct TickMsg {
  WallClock::time_point at;
  int n = 0;
};
using Msg = std::variant<KeyMsg, WindowSizeMsg, TextMsg, TickMsg>;

inline constexpr std::string_view kSetup = "\x1b[?25l\x1b[?2004h";
inline constexpr std::string_view kTeardown = "\x1b[?2004l\x1b[?25h";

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
inline std::atomic<int> hookRuns{0};
inline void countingHook() noexcept { hookRuns.fetch_add(1); }
inline int hookPipe = -1;
inline void pipeHook() noexcept {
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

// The loop's clock (ProgramOptions::now) in the test's hands: it moves when the
// test advances it, and by `step` at every look the loop takes.
struct SteppedClock {
  std::chrono::steady_clock::time_point time = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  std::chrono::steady_clock::duration step{};
  std::function<std::chrono::steady_clock::time_point()> Now() {
    return [this] {
      const auto now = time;
      time += step;
      return now;
    };
  }
};

}  // namespace term::programtest
