#include "internal/term/session.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "internal/term/color.hpp"
#include "internal/term/wait_readable.hpp"

namespace term {
namespace {

constexpr auto kFrameInterval = std::chrono::microseconds(1'000'000 / 60);

}  // namespace

std::expected<std::unique_ptr<Session>, std::string> Session::Open(const ProgramOptions& options, int wakeFd) {
  std::unique_ptr<Session> session(new Session());
  if (!session->signals_.Ok()) return std::unexpected(std::string("could not set up signal handling"));
  if (auto error = session->terminal_.Open(options.inputFd, options.outputFd)) return std::unexpected(*error);
  session->now_ = options.now;
  session->wakeFd_ = wakeFd;
  session->outputIsTerminal_ = session->terminal_.OutputIsTerminal();
  // Views are drawn for the terminal they go to, which need not be standard output.
  UseOutputColorProfile(DetectColorProfile(session->terminal_.OutputFd()));
  if (auto size = session->terminal_.Size()) session->renderer_.Resize(size->width, size->height);
  return session;
}

Session::~Session() = default;

std::optional<WindowSizeMsg> Session::Size() const { return terminal_.Size(); }

void Session::write(std::string_view bytes) {
  if (bytes.empty() || writeError_) return;
  if (!WriteAll(terminal_.OutputFd(), bytes.data(), bytes.size()))
    writeError_ = std::string("error writing output: ") + std::strerror(errno);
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
  if (!drawnAny_ || now_() - lastFrame_ >= kFrameInterval) {
    writeFrame();
  } else {
    framePending_ = true;
  }
}

std::optional<std::string> Session::Finish(std::string_view view) {
  pendingView_.assign(view);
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
      auto left = std::chrono::ceil<std::chrono::milliseconds>(*wakeAt - now).count();
      timeout = static_cast<int>(std::clamp<long long>(left, 0, 60'000));
    }

    const int fds[3] = {signals_.ReadFd(), wakeFd_, inputOpen_ ? terminal_.InputFd() : -1};
    bool readable[3] = {};
    int ready = WaitReadable(fds, readable, timeout);
    if (ready < 0 && errno != EINTR) {
      event.error = std::string("could not wait for input: ") + std::strerror(errno);
      return event;
    }
    now = now_();
    bool woke = false;

    if (ready > 0 && readable[0]) {
      signals_.Drain([&](int sig) {
        if (sig == SIGTERM) event.terminated = true;
        if (sig == SIGINT) event.interrupted = true;
        if (sig == SIGWINCH && outputIsTerminal_) {
          if (auto size = terminal_.Size()) {
            renderer_.Resize(size->width, size->height);
            forceRedraw_ = true;
            event.resized = size;
          }
        }
      });
    }
    if (ready > 0 && readable[1]) woke = true;
    // Before new bytes are read: they came after the pause that ended what is held.
    if (auto delay = parser_.FlushDelay(); delay && now - lastInput_ >= *delay) {
      auto keys = parser_.Flush(now - lastInput_);
      event.keys.insert(event.keys.end(), keys.begin(), keys.end());
    }
    if (ready > 0 && readable[2]) {
      char buf[4096];
      ssize_t n = read(fds[2], buf, sizeof buf);
      if (n > 0) {
        auto keys = parser_.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
        event.keys.insert(event.keys.end(), keys.begin(), keys.end());
        lastInput_ = now;
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        bool eof = n == 0;
        std::string why = eof ? "end of file" : std::strerror(errno);
        inputOpen_ = false;
        // A terminal that hangs up is gone (EIO, or end of file once hung up);
        // other input may simply end.
        if (terminal_.InputIsTerminal() || !eof) {
          event.error = "error reading input: " + why;
          return event;
        }
      }
    }
    if (framePending_ && now - lastFrame_ >= kFrameInterval) writeFrame();

    if (woke || event.terminated || event.interrupted || event.resized || !event.keys.empty()) return event;
    if (deadline && now >= *deadline) return event;
  }
}

}  // namespace term
