#pragma once

#include <chrono>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "internal/term/background.hpp"
#include "internal/term/command.hpp"
#include "internal/term/mailbox.hpp"
#include "internal/term/messages.hpp"
#include "internal/term/model.hpp"
#include "internal/term/session.hpp"

namespace term {

// How a run ended when the runtime did not fail, or a stop signal ended it.
struct RunEnd {
  int exitStatus = 0;  // the model's ExitStatus at the end
  int stopSignal = 0;  // the one of ProgramOptions::stopSignals that ended the run; 0 for none
};

// Drives one model: Init once, then one message at a time to Update and View
// after each, all on the calling thread. Background commands post their
// messages to a mailbox that outlives the run, so a command still blocked when
// the run ends (or the process exits) does no harm.
template <class Msg>
class Program {
 public:
  explicit Program(Model<Msg>& model, ProgramOptions options = {}) : model_(model), options_(options) {}

  // Runs until a Quit command, SIGTERM or a stop signal of the options, then
  // returns the model's ExitStatus (and the stop signal); returns the error
  // text when the terminal cannot be set up, read or written (it hung up), or
  // on SIGINT from outside. A stop signal wins over a failure it caused (the
  // hang-up that broke the terminal): the program decides how to end on it.
  std::expected<RunEnd, std::string> Run();

 private:
  using DeadlineClock = std::chrono::steady_clock;

  struct PendingTimer {
    DeadlineClock::time_point due;
    unsigned long long sequence = 0;  // keeps timers with equal deadlines in order
    typename Cmd<Msg>::OnTimer make;
    bool operator>(const PendingTimer& other) const {
      return due != other.due ? due > other.due : sequence > other.sequence;
    }
  };

  void execute(const Cmd<Msg>& cmd);
  void deliver(const Msg& msg);

  Model<Msg>& model_;
  ProgramOptions options_;
  std::shared_ptr<Mailbox<Msg>> mailbox_;
  std::deque<Msg> queue_;
  std::priority_queue<PendingTimer, std::vector<PendingTimer>, std::greater<>> timers_;
  unsigned long long timerSequence_ = 0;
  bool quit_ = false;
  std::string view_;
};

template <class Msg>
void Program<Msg>::execute(const Cmd<Msg>& cmd) {
  switch (cmd.kind()) {
    case Cmd<Msg>::Kind::None:
      return;
    case Cmd<Msg>::Kind::Quit:
      quit_ = true;
      return;
    case Cmd<Msg>::Kind::Batch:
      for (const auto& member : cmd.batch()) execute(member);
      return;
    case Cmd<Msg>::Kind::Timer:
      timers_.push(PendingTimer{options_.now() + cmd.after(), timerSequence_++, cmd.onTimer()});
      return;
    case Cmd<Msg>::Kind::Run: {
      // Detached on purpose: quitting never waits for background work. The
      // thread keeps the mailbox alive; posts after the run are dropped.
      RunDetached([mailbox = mailbox_, work = cmd.work()] {
        if (!work) return;
        std::optional<Msg> msg = work();
        if (msg) mailbox->Post(std::move(*msg));
      });
      return;
    }
  }
}

template <class Msg>
void Program<Msg>::deliver(const Msg& msg) {
  execute(model_.Update(msg));
  view_ = model_.View();
}

template <class Msg>
std::expected<RunEnd, std::string> Program<Msg>::Run() {
  queue_.clear();
  timers_ = {};
  quit_ = false;
  mailbox_ = std::make_shared<Mailbox<Msg>>();
  if (!mailbox_->Ok()) return std::unexpected(std::string("could not create the wake-up pipe"));
  // However the run ends (an exception from the model included), later posts are dropped.
  struct CloseMailbox {
    Mailbox<Msg>& mailbox;
    ~CloseMailbox() { mailbox.Close(); }
  } closeMailbox{*mailbox_};
  auto opened = Session::Open(options_, mailbox_->Waker());
  if (!opened) return std::unexpected(opened.error());
  Session& session = **opened;

  std::optional<std::string> failure;
  Cmd<Msg> initCmd = model_.Init();
  view_ = model_.View();
  session.Draw(view_);  // the first frame goes out before Init's commands start
  execute(initCmd);
  if (auto size = session.Size()) queue_.push_back(Msg{*size});

  while (!quit_) {
    while (!queue_.empty() && !quit_) {
      Msg msg = std::move(queue_.front());
      queue_.pop_front();
      deliver(msg);
      session.Draw(view_);
    }
    if (quit_) break;

    std::optional<DeadlineClock::time_point> deadline;
    if (!timers_.empty()) deadline = timers_.top().due;
    SessionEvent event = session.Wait(deadline);
    if (session.StopSignal() != 0) break;
    if (event.error) {
      failure = *event.error;
      break;
    }
    if (event.interrupted) {
      failure = "program was interrupted";
      break;
    }
    if (event.terminated) break;
    for (auto& key : event.keys) queue_.push_back(Msg{std::move(key)});
    if (event.resized) queue_.push_back(Msg{*event.resized});
    for (auto& msg : mailbox_->Drain()) queue_.push_back(std::move(msg));
    auto now = options_.now();
    while (!timers_.empty() && timers_.top().due <= now) {
      auto make = timers_.top().make;
      timers_.pop();
      if (make) queue_.push_back(make(WallClock::now()));
    }
  }
  auto finished = session.Finish(view_);
  if (const int stopSignal = session.StopSignal(); stopSignal != 0) return RunEnd{model_.ExitStatus(), stopSignal};
  if (!failure) failure = finished;
  if (failure) return std::unexpected(*failure);
  return RunEnd{model_.ExitStatus()};
}

}  // namespace term
