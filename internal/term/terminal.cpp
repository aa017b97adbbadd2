#include "internal/term/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>

#include "internal/term/alt_stack.hpp"
#include "internal/term/exit_hook.hpp"

namespace term {
namespace {

constexpr std::string_view kSetup = "\x1b[?25l\x1b[?2004h";  // hide cursor, bracketed paste on
constexpr std::string_view kTeardown = "\x1b[?2004l\x1b[?25h";
constexpr std::string_view kCrashTeardown = "\x1b[?2004l\x1b[?25h\r\n";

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

constexpr std::array<int, 8> kFatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGPIPE, SIGHUP, SIGQUIT};
std::array<struct sigaction, kFatalSignals.size()> previousFatal{};
std::terminate_handler previousTerminate = nullptr;

// Async-signal-safe: write() and tcsetattr() only.
void restoreFromCrash() {
  if (!crash.armed.exchange(false)) return;
  const char* p = kCrashTeardown.data();
  std::size_t left = kCrashTeardown.size();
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
  int savedErrno = errno;
  restoreFromCrash();
  RunExitHook();
  std::size_t i = 0;
  while (i < kFatalSignals.size() && kFatalSignals[i] != sig) ++i;
  if (i < kFatalSignals.size()) {
    sigaction(sig, &previousFatal[i], nullptr);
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
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    sigaction(kFatalSignals[i], nullptr, &previousFatal[i]);
    // An ignored signal does not end the process, so the terminal must stay as it is.
    if (previousFatal[i].sa_handler == SIG_IGN) continue;
    sigaction(kFatalSignals[i], &action, nullptr);
  }
  previousTerminate = std::set_terminate(onTerminate);
}

void disarmCrashRestore() {
  crash.armed.store(false);
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) sigaction(kFatalSignals[i], &previousFatal[i], nullptr);
  std::set_terminate(previousTerminate);
}

std::string errnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

bool WriteAll(int fd, const char* bytes, std::size_t size) {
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

std::optional<std::string> TerminalGuard::Open(int inputFd, int outputFd) {
  outputFd_ = outputFd;
  if (inputFd >= 0) {
    inputFd_ = inputFd;
  } else if (isatty(STDIN_FILENO)) {
    inputFd_ = STDIN_FILENO;
  } else {
    inputFd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (inputFd_ < 0) return errnoText("could not open a new TTY");
    ownsInput_ = true;
  }
  inputIsTerminal_ = isatty(inputFd_) != 0;
  if (inputIsTerminal_) {
    if (tcgetattr(inputFd_, &saved_) != 0) return errnoText("could not read the terminal mode");
    termios raw = saved_;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(inputFd_, TCSANOW, &raw) != 0) return errnoText("could not enter raw mode");
    rawMode_ = true;
  }
  outputIsTerminal_ = isatty(outputFd_) != 0;
  active_ = true;
  armCrashRestore(inputFd_, outputFd_, rawMode_, saved_);
  WriteAll(outputFd_, kSetup.data(), kSetup.size());
  return std::nullopt;
}

void TerminalGuard::Restore() {
  if (active_) {
    active_ = false;
    disarmCrashRestore();
    WriteAll(outputFd_, kTeardown.data(), kTeardown.size());
  }
  if (rawMode_) {
    tcsetattr(inputFd_, TCSANOW, &saved_);
    rawMode_ = false;
  }
  if (ownsInput_) {
    close(inputFd_);
    ownsInput_ = false;
  }
}

TerminalGuard::~TerminalGuard() { Restore(); }

std::optional<WindowSizeMsg> TerminalGuard::Size() const {
  if (!outputIsTerminal_) return std::nullopt;
  winsize ws{};
  if (ioctl(outputFd_, TIOCGWINSZ, &ws) != 0) return std::nullopt;
  return WindowSizeMsg{ws.ws_col, ws.ws_row};
}

}  // namespace term
