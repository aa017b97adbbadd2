/*
 * Runs the terminal side of a program, turning input, signals and wake-ups into events and views
 * into paced output. Draw either writes a view at once or leaves it in pendingView_ for Wait to
 * write when its slot comes, so the caller has to keep calling Wait. Frames go through write,
 * which keeps the first failure for Wait or Finish to report.
 */
#include "internal/term/session.hpp"

#include <algorithm>

#include "internal/term/color.hpp"

namespace term {
namespace {

// Integer division gives 16,666 microseconds.
constexpr auto kFrameInterval = std::chrono::microseconds(1'000'000 / 60);

}  // namespace

std::expected<std::unique_ptr<Session>, std::string> Session::Open(const ProgramOptions& options, const Wake& wake) {
  std::unique_ptr<Session> session(new Session());
  if (auto error = session->terminal_.Open(options.inputFd, options.outputFd, options.stopSignals)) {
    return std::unexpected(*error);
  }
  // Only the address of wake is kept, so it must outlive the calls to Wait.
  session->now_ = options.now;
  session->wake_ = &wake;
  session->outputIsTerminal_ = session->terminal_.OutputIsTerminal();
  // Views are drawn for the terminal they go to, which need not be standard output.
  UseOutputColorProfile(ColorProfileOf(session->outputIsTerminal_));
  if (auto size = session->terminal_.Size()) session->renderer_.Resize(size->width, size->height);
  return session;
}

Session::~Session() = default;

std::optional<WindowSizeMsg> Session::Size() const { return terminal_.Size(); }

int Session::StopSignal() const { return terminal_.StopSignal(); }

void Session::write(std::string_view bytes) {
  // After a failure later bytes are dropped, so the first error is the one reported.
  if (bytes.empty() || writeError_) return;
  if (auto why = terminal_.Write(bytes)) writeError_ = "error writing output: " + *why;
}

void Session::writeFrame() {
  write(renderer_.Render(pendingView_));
  drawnView_ = pendingView_;
  drawnAny_ = true;
  framePending_ = false;
  forceRedraw_ = false;
  lastFrame_ = now_();
}

void Session::Draw(std::string_view view) {
  if (drawnAny_ && !forceRedraw_ && view == drawnView_) {
    framePending_ = false;  // back to what is on screen: nothing to write
    return;
  }
  pendingView_.assign(view);
  // With a frame at 0 ms and new views at 5 and 10 ms, only the view from 10 ms is drawn, once
  // 16.666 ms have passed.
  if (!drawnAny_ || now_() - lastFrame_ >= kFrameInterval) {
    writeFrame();
  } else {
    framePending_ = true;
  }
}

std::optional<std::string> Session::Finish(std::string_view view) {
  pendingView_.assign(view);
  // Ignores the pacing, as no later Wait would draw a view left pending.
  writeFrame();
  write(renderer_.Finish());
  return writeError_;
}

SessionEvent Session::Wait(std::optional<SteadyClock::time_point> deadline) {
  SessionEvent event;
  while (true) {
    // A terminal that cannot be written to is gone (hung up, closed): end the run.
    if (writeError_) {
      event.error = writeError_;
      return event;
    }
    auto now = now_();
    // Worked out afresh each turn, since a drawn frame or new input moves these times.
    std::optional<SteadyClock::time_point> wakeAt = deadline;
    auto earliest = [&](SteadyClock::time_point t) {
      if (!wakeAt || t < *wakeAt) wakeAt = t;
    };
    if (framePending_) earliest(lastFrame_ + kFrameInterval);
    // A lone ESC, or an open paste whose end may never come.
    const auto flushDelay = parser_.FlushDelay();
    if (flushDelay) earliest(lastInput_ + *flushDelay);

    int timeout = -1;
    if (wakeAt) {
      // Rounding up matters: 0.4 ms left becomes 1, where rounding down would give 0 and spin
      // until the time came. A time already past gives 0, and a wait cut at 60 seconds just goes
      // round again.
      auto left = std::chrono::ceil<std::chrono::milliseconds>(*wakeAt - now).count();
      timeout = static_cast<int>(std::clamp<long long>(left, 0, 60'000));
    }

    TerminalEvents got = terminal_.Wait(*wake_, timeout, inputOpen_);
    // An error that comes with the end of input is held back until the bytes read with it have
    // been parsed.
    if (got.error && !got.inputEnded) {
      event.error = got.error;
      return event;
    }
    now = now_();

    event.terminated = event.terminated || got.terminated;
    event.interrupted = event.interrupted || got.interrupted;
    event.stopped = event.stopped || got.stopped;
    if (got.resized && outputIsTerminal_) {
      if (auto size = terminal_.Size()) {
        renderer_.Resize(size->width, size->height);
        forceRedraw_ = true;
        event.resized = size;
      }
    }
    const bool woke = got.woke;
    // Before new bytes are read: they came after the pause that ended what is held.
    if (auto delay = parser_.FlushDelay(); delay && now - lastInput_ >= *delay) {
      auto keys = parser_.Flush(now - lastInput_);
      event.keys.insert(event.keys.end(), keys.begin(), keys.end());
    }
    if (!got.input.empty()) {
      auto keys = parser_.Feed(got.input);
      event.keys.insert(event.keys.end(), keys.begin(), keys.end());
      lastInput_ = now;
    }
    if (got.inputEnded) {
      inputOpen_ = false;
      if (got.error) {
        event.error = got.error;
        return event;
      }
    }
    // Drawing a pending frame gives the caller nothing to handle, so the loop goes on waiting.
    if (framePending_ && now - lastFrame_ >= kFrameInterval) writeFrame();

    if (woke || event.terminated || event.interrupted || event.stopped || event.resized || !event.keys.empty()) {
      return event;
    }
    // A passed deadline returns an event with nothing set, which leaves the caller to see that its
    // time has come.
    if (deadline && now >= *deadline) return event;
  }
}

}  // namespace term
