// The terminal on POSIX: termios raw mode, signals through a self-pipe, crash
// signals restoring the terminal, and a wait in WaitReadable.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>

#include "internal/sys/signals_posix.hpp"
#include "internal/term/alt_stack_posix.hpp"
#include "internal/term/exit_hook.hpp"
#include "internal/term/signals_posix.hpp"
#include "internal/term/terminal.hpp"
#include "internal/term/terminal_sequences.hpp"
#include "internal/term/wait_readable.hpp"
#include "internal/term/wake_posix.hpp"

namespace term {

struct TerminalGuard::State {
  SignalPipe signals;  // first: its handlers outlive the restore
  int inputFd = -1;
  int outputFd = -1;
  bool ownsInput = false;
  bool rawMode = false;
  bool active = false;
  bool inputIsTerminal = false;  // as found at Open: a hung-up terminal no longer says so
  bool outputIsTerminal = false;
  bool setupPending = false;  // the set-up sequences go out with the first write
  termios saved{};
};

namespace {


// What a crash handler needs to put the terminal back: plain data with no
// destructor, written before `armed` is set and read only by the handlers.
struct CrashState {
  std::atomic<bool> armed{false};
  int inputFd = -1;
  int outputFd = -1;
  bool rawMode = false;
  termios saved{};
};
CrashState crash;

// The crashes, a closed output and a quit from the keyboard: each ends the
// process as it would have (with a core where the system keeps one), after
// the terminal is put back. The signals from outside that stop a run go
// through the self-pipe (signals_posix.cpp), and the program decides how its
// process ends on them.
std::array<sys::SignalSlot, 7> fatal{{{SIGSEGV}, {SIGBUS}, {SIGFPE}, {SIGILL}, {SIGABRT}, {SIGPIPE}, {SIGQUIT}}};
std::terminate_handler previousTerminate = nullptr;

// Async-signal-safe: write() and tcsetattr() only.
void restoreFromCrash() {
  if (!crash.armed.exchange(false)) return;
  const char* p = kTerminalCrashTeardown.data();
  std::size_t left = kTerminalCrashTeardown.size();
  while (left > 0) {
    ssize_t n = write(crash.outputFd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (crash.rawMode) tcsetattr(crash.inputFd, TCSANOW, &crash.saved);
}

// Whether the kernel raised `sig` for the faulting instruction. Faults carry
// small positive codes (SEGV_MAPERR, BUS_ADRALN, ...); a kill() carries SI_USER,
// which is 0 on Linux but positive on macOS, so the SI_ codes are ruled out by name.
bool raisedByFault(int sig, const siginfo_t* info) {
  if (info == nullptr || info->si_code <= 0) return false;
  if (sig != SIGSEGV && sig != SIGBUS && sig != SIGFPE && sig != SIGILL) return false;
  const int code = info->si_code;
  return code != SI_USER && code != SI_QUEUE && code != SI_TIMER && code != SI_ASYNCIO && code != SI_MESGQ;
}

void onFatalSignal(int sig, siginfo_t* info, void*) {
  if (sys::IgnoredAtStart(fatal, sig)) return;
  int savedErrno = errno;
  restoreFromCrash();
  RunExitHook();
  for (const sys::SignalSlot& slot : fatal) {
    if (slot.number == sig) sigaction(sig, &slot.before, nullptr);
  }
  errno = savedErrno;
  // A fault from the kernel repeats when the instruction runs again, now
  // reaching the earlier handler; anything else is raised again.
  if (raisedByFault(sig, info)) return;
  raise(sig);
}

void onTerminate() {
  restoreFromCrash();
  RunExitHook();
  if (previousTerminate) previousTerminate();
  std::abort();
}

void armCrashRestore(int inputFd, int outputFd, bool rawMode, const termios& saved) {
  crash.inputFd = inputFd;
  crash.outputFd = outputFd;
  crash.rawMode = rawMode;
  crash.saved = saved;
  crash.armed.store(true);
  EnsureAltSignalStack();
  struct sigaction action {};
  action.sa_sigaction = onFatalSignal;
  sigemptyset(&action.sa_mask);
  // On the alternate stack: after a stack overflow the thread's own has no room.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sys::Route(fatal, action);
  previousTerminate = std::set_terminate(onTerminate);
}

void disarmCrashRestore() {
  crash.armed.store(false);
  sys::Unroute(fatal);
  std::set_terminate(previousTerminate);
}

std::string errnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Writes all of `bytes`, retrying partial writes and EINTR. False on failure,
// with errno telling why.
bool writeAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n > 0) {
      bytes += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, -1) < 0 && errno != EINTR) return false;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace

TerminalGuard::TerminalGuard() : state_(std::make_unique<State>()) {}

std::optional<std::string> TerminalGuard::Open(int inputFd, int outputFd, std::span<const int> stopSignals) {
  State& t = *state_;
  if (!t.signals.Route(stopSignals)) return std::string("could not set up signal handling");
  t.outputFd = outputFd;
  // The input's modes are read once: reading them is also what tells a
  // terminal (isatty would read them again).
  if (inputFd >= 0) {
    t.inputFd = inputFd;
    t.inputIsTerminal = tcgetattr(t.inputFd, &t.saved) == 0;
  } else if (tcgetattr(STDIN_FILENO, &t.saved) == 0) {
    t.inputFd = STDIN_FILENO;
    t.inputIsTerminal = true;
  } else {
    t.inputFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (t.inputFd < 0) return errnoText("could not open a new TTY");
    t.ownsInput = true;
    t.inputIsTerminal = tcgetattr(t.inputFd, &t.saved) == 0;
  }
  if (t.inputIsTerminal) {
    termios raw = t.saved;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(t.inputFd, TCSANOW, &raw) != 0) return errnoText("could not enter raw mode");
    t.rawMode = true;
  }
  t.outputIsTerminal = isatty(t.outputFd) != 0;
  t.active = true;
  armCrashRestore(t.inputFd, t.outputFd, t.rawMode, t.saved);
  t.setupPending = true;
  return std::nullopt;
}

void TerminalGuard::Restore() {
  State& t = *state_;
  if (t.active) {
    t.active = false;
    disarmCrashRestore();
    writeAll(t.outputFd, kTerminalTeardown.data(), kTerminalTeardown.size());
  }
  if (t.rawMode) {
    tcsetattr(t.inputFd, TCSANOW, &t.saved);
    t.rawMode = false;
  }
  if (t.ownsInput) {
    close(t.inputFd);
    t.ownsInput = false;
  }
}

TerminalGuard::~TerminalGuard() { Restore(); }

std::optional<WindowSizeMsg> TerminalGuard::Size() const {
  const State& t = *state_;
  if (!t.outputIsTerminal) return std::nullopt;
  winsize ws{};
  if (ioctl(t.outputFd, TIOCGWINSZ, &ws) != 0) return std::nullopt;
  return WindowSizeMsg{ws.ws_col, ws.ws_row};
}

int TerminalGuard::OutputFd() const { return state_->outputFd; }
int TerminalGuard::StopSignal() const { return state_->signals.StopSignal(); }
bool TerminalGuard::InputIsTerminal() const { return state_->inputIsTerminal; }
bool TerminalGuard::OutputIsTerminal() const { return state_->outputIsTerminal; }

std::optional<std::string> TerminalGuard::Write(std::string_view bytes) const {
  State& t = *state_;
  std::string joined;
  const std::string_view out = WithPendingSetup(t.setupPending, bytes, joined);
  if (writeAll(t.outputFd, out.data(), out.size())) return std::nullopt;
  return std::string(std::strerror(errno));
}

TerminalEvents TerminalGuard::Wait(const Wake& wake, int timeoutMs, bool readInput) {
  State& t = *state_;
  TerminalEvents events;
  const int fds[3] = {t.signals.ReadFd(), wake.state().fds[0], readInput ? t.inputFd : -1};
  bool readable[3] = {};
  const int ready = WaitReadable(fds, readable, timeoutMs);
  if (ready < 0 && errno != EINTR) {
    events.error = std::string("could not wait for input: ") + std::strerror(errno);
    return events;
  }
  if (ready <= 0) return events;
  if (readable[0]) {
    t.signals.Drain([&](int sig) {
      if (sig == SIGTERM) events.terminated = true;
      if (sig == SIGINT) events.interrupted = true;
      if (sig == SIGWINCH) events.resized = true;
      if (sig != SIGTERM && sig != SIGINT && sig != SIGWINCH) events.stopped = true;
    });
  }
  events.woke = readable[1];
  if (readable[2]) {
    char buf[4096];
    ssize_t n = read(fds[2], buf, sizeof buf);
    if (n > 0) {
      events.input.assign(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      bool eof = n == 0;
      std::string why = eof ? "end of file" : std::strerror(errno);
      events.inputEnded = true;
      // A terminal that hangs up is gone (EIO, or end of file once hung up);
      // other input may simply end.
      if (t.inputIsTerminal || !eof) events.error = "error reading input: " + why;
    }
  }
  return events;
}

}  // namespace term
