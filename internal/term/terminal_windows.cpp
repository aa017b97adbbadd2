// The console on Windows: virtual-terminal output in UTF-8, raw input read as
// records and translated into a terminal's bytes (console_input.hpp), console
// control events in place of signals, and the modes and output code page put
// back on every way out (a quit, an error, Ctrl+Break, the window closing, an
// unhandled exception, std::terminate).
#include <io.h>
#include <windows.h>

#include <atomic>
#include <exception>
#include <vector>

#include "internal/term/console_input.hpp"
#include "internal/term/exit_hook.hpp"
#include "internal/term/terminal.hpp"
#include "internal/term/terminal_sequences.hpp"
#include "internal/term/wake_windows.hpp"

namespace term {

static_assert(kConsoleRightAlt == RIGHT_ALT_PRESSED && kConsoleLeftAlt == LEFT_ALT_PRESSED &&
              kConsoleRightCtrl == RIGHT_CTRL_PRESSED && kConsoleLeftCtrl == LEFT_CTRL_PRESSED &&
              kConsoleShift == SHIFT_PRESSED);
static_assert(vk::kBack == VK_BACK && vk::kTab == VK_TAB && vk::kReturn == VK_RETURN && vk::kMenu == VK_MENU &&
              vk::kEscape == VK_ESCAPE && vk::kSpace == VK_SPACE && vk::kPrior == VK_PRIOR && vk::kNext == VK_NEXT &&
              vk::kEnd == VK_END && vk::kHome == VK_HOME && vk::kLeft == VK_LEFT && vk::kUp == VK_UP &&
              vk::kRight == VK_RIGHT && vk::kDown == VK_DOWN && vk::kInsert == VK_INSERT &&
              vk::kDelete == VK_DELETE && vk::kF1 == VK_F1 && vk::kF12 == VK_F12);

namespace {

// The console's modes and code page as found, and which of them the run
// changed: what every way out puts back.
struct SavedConsole {
  bool inputModeSet = false;
  bool outputModeSet = false;
  bool codePageSet = false;
  DWORD inputMode = 0;
  DWORD outputMode = 0;
  UINT codePage = 0;
};

// Plain system calls only: the crash paths and the control handler call it too.
void putBack(HANDLE input, HANDLE output, const SavedConsole& saved) {
  if (saved.codePageSet) SetConsoleOutputCP(saved.codePage);
  if (saved.outputModeSet) SetConsoleMode(output, saved.outputMode);
  if (saved.inputModeSet) SetConsoleMode(input, saved.inputMode);
}

}  // namespace

struct TerminalGuard::State {
  int outputFd = -1;
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  bool ownsInput = false;
  bool outputIsConsole = false;
  bool active = false;
  bool setupPending = false;  // the set-up sequences go out with the first write
  SavedConsole saved;
  ConsoleInputTranslator translator;
};

namespace {

// Records read in one go at most: a long paste beyond it arrives in pieces.
constexpr std::size_t kMaxRecords = 1 << 16;
// How long the control handler lets the loop end the run itself before it puts
// the console back on its own (Windows ends the process some seconds after a close).
constexpr DWORD kCloseGraceMs = 3000;

// What the crash paths and the control handler need to put the console back:
// plain data, written before `armed` is set.
struct CrashState {
  std::atomic<bool> armed{false};
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  SavedConsole saved;
};
CrashState crash;

// Control events reach a thread of the system's: it records them here and sets
// `controlEvent`, which the loop waits on. Both events are made once and never
// closed, so that a handler running during exit finds them.
constexpr unsigned kInterrupt = 1;
constexpr unsigned kTerminate = 2;
std::atomic<unsigned> pendingControl{0};
HANDLE controlEvent = nullptr;
HANDLE restoredEvent = nullptr;  // set when the loop has put the console back

LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
std::terminate_handler previousTerminate = nullptr;

bool makeEvents() {
  static const bool made = [] {
    controlEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    restoredEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return controlEvent != nullptr && restoredEvent != nullptr;
  }();
  return made;
}

std::string systemText(DWORD code) {
  char* text = nullptr;
  const DWORD size = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
      reinterpret_cast<char*>(&text), 0, nullptr);
  std::string out = size > 0 && text != nullptr ? std::string(text, size) : "error " + std::to_string(code);
  if (text != nullptr) LocalFree(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
    out.pop_back();
  return out;
}

std::string lastErrorText(const char* what) { return std::string(what) + ": " + systemText(GetLastError()); }

bool writeAll(HANDLE output, const char* bytes, std::size_t size) {
  while (size > 0) {
    const DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(output, bytes, chunk, &written, nullptr) || written == 0) return false;
    bytes += written;
    size -= written;
  }
  return true;
}

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// Callable from any thread, more than once: only the first call does anything.
void restoreFromCrash() {
  if (!crash.armed.exchange(false)) return;
  writeAll(crash.output, kTerminalCrashTeardown.data(), kTerminalCrashTeardown.size());
  putBack(crash.input, crash.output, crash.saved);
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* info) {
  restoreFromCrash();
  RunExitHook();
  return previousFilter != nullptr ? previousFilter(info) : EXCEPTION_CONTINUE_SEARCH;
}

// The previous handler ends the process itself; abort only stands in for a
// missing one. Kept off a path that always ends in abort: mingw g++ 12, with
// -fstack-clash-protection, fails on a function it finds never returns.
void onTerminate() {
  restoreFromCrash();
  RunExitHook();
  if (previousTerminate != nullptr) {
    previousTerminate();
    return;
  }
  std::abort();
}

BOOL WINAPI onControl(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:  // only from outside: typed, Ctrl+C is a key while processed input is off
    case CTRL_BREAK_EVENT:
      RunExitHook();
      pendingControl.fetch_or(kInterrupt);
      SetEvent(controlEvent);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The process ends soon after this returns: the loop gets a moment to
      // end the run like a quit, then the console goes back regardless.
      RunExitHook();
      pendingControl.fetch_or(kTerminate);
      SetEvent(controlEvent);
      WaitForSingleObject(restoredEvent, kCloseGraceMs);
      restoreFromCrash();
      return TRUE;
    default:
      return FALSE;
  }
}

void armCrashRestore(const TerminalGuard::State& t) {
  crash.input = t.input;
  crash.output = t.output;
  crash.saved = t.saved;
  // A control event from before this run is stale.
  pendingControl.store(0);
  ResetEvent(controlEvent);
  ResetEvent(restoredEvent);
  crash.armed.store(true);
  previousFilter = SetUnhandledExceptionFilter(onUnhandledException);
  previousTerminate = std::set_terminate(onTerminate);
  SetConsoleCtrlHandler(onControl, TRUE);
}

void disarmCrashRestore() {
  SetConsoleCtrlHandler(onControl, FALSE);
  SetUnhandledExceptionFilter(previousFilter);
  std::set_terminate(previousTerminate);
}

ConsoleRecord toRecord(const INPUT_RECORD& record) {
  ConsoleRecord out;
  if (record.EventType == KEY_EVENT) {
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    out.kind = ConsoleRecord::Kind::Key;
    out.keyDown = key.bKeyDown != FALSE;
    out.repeat = key.wRepeatCount;
    out.virtualKey = key.wVirtualKeyCode;
    out.unit = static_cast<char16_t>(key.uChar.UnicodeChar);
    out.modifiers = key.dwControlKeyState;
  } else if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
    out.kind = ConsoleRecord::Kind::Resize;
  }
  return out;
}

// Reads every record waiting (a paste arrives as many), then translates them at once.
void readRecords(TerminalGuard::State& t, TerminalEvents& events) {
  std::vector<ConsoleRecord> records;
  INPUT_RECORD buffer[256];
  while (records.size() < kMaxRecords) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(t.input, &waiting) || waiting == 0) break;
    DWORD got = 0;
    const DWORD ask = waiting < 256 ? waiting : 256;
    if (!ReadConsoleInputW(t.input, buffer, ask, &got)) {
      events.inputEnded = true;
      events.error = lastErrorText("error reading input");
      return;
    }
    for (DWORD i = 0; i < got; ++i) records.push_back(toRecord(buffer[i]));
    if (got == 0) break;
  }
  ConsoleInput input = t.translator.Translate(records);
  events.input = std::move(input.bytes);
  events.resized = input.resized;
}

}  // namespace

TerminalGuard::TerminalGuard() : state_(std::make_unique<State>()) {}

// Windows has no signals from outside but its console control events, which
// end the run as SIGTERM and SIGINT do: there are no stop signals to route.
std::optional<std::string> TerminalGuard::Open(int inputFd, int outputFd, std::span<const int>) {
  State& t = *state_;
  if (!makeEvents()) return lastErrorText("could not set up console control handling");
  t.outputFd = outputFd;
  t.output = handleOf(outputFd);
  DWORD mode = 0;
  if (inputFd >= 0) {
    t.input = handleOf(inputFd);
  } else if (HANDLE standard = GetStdHandle(STD_INPUT_HANDLE); standard != nullptr &&
                                                                standard != INVALID_HANDLE_VALUE &&
                                                                GetConsoleMode(standard, &mode)) {
    t.input = standard;
  } else {
    t.input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
    if (t.input == INVALID_HANDLE_VALUE) return lastErrorText("could not open the console");
    t.ownsInput = true;
  }
  // Keys come only from a console's input records.
  if (!GetConsoleMode(t.input, &t.saved.inputMode)) return std::string("the input is not a console");
  // Raw: no line editing or echo, Ctrl+C as a key, buffer-size events, and
  // keys as records (virtual-terminal input is left off: the translation
  // serves every console, wine's included). Mouse input stays as it was: its
  // records are ignored, and wine's console on a terminal reads no keys at
  // all without it.
  const DWORD raw = (t.saved.inputMode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT |
                                                             ENABLE_ECHO_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT)) |
                    ENABLE_WINDOW_INPUT;
  if (!SetConsoleMode(t.input, raw)) return lastErrorText("could not enter raw mode");
  t.saved.inputModeSet = true;

  t.outputIsConsole = GetConsoleMode(t.output, &t.saved.outputMode) != FALSE;
  if (t.outputIsConsole) {
    // Line feeds move down only, as on a terminal in raw mode; a console
    // without that mode still draws, its frames end lines with CR LF.
    const DWORD vt = t.saved.outputMode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
    if (!SetConsoleMode(t.output, vt | DISABLE_NEWLINE_AUTO_RETURN) && !SetConsoleMode(t.output, vt))
      return lastErrorText("could not turn on the console's virtual-terminal output");
    t.saved.outputModeSet = true;
    t.saved.codePage = GetConsoleOutputCP();
    if (t.saved.codePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) t.saved.codePageSet = true;
  }
  t.active = true;
  armCrashRestore(t);
  t.setupPending = true;
  return std::nullopt;
}

void TerminalGuard::Restore() {
  State& t = *state_;
  const bool wasActive = t.active;
  if (t.active) {
    t.active = false;
    crash.armed.store(false);  // this restores: the crash paths need not
    writeAll(t.output, kTerminalTeardown.data(), kTerminalTeardown.size());
  }
  putBack(t.input, t.output, t.saved);
  t.saved = SavedConsole{};
  if (wasActive) {
    // Only once the console is back: a close handler waiting for it returns,
    // and Windows, which holds its handler list while a handler runs, lets the
    // handler be removed.
    SetEvent(restoredEvent);
    disarmCrashRestore();
  }
  if (t.ownsInput) {
    CloseHandle(t.input);
    t.ownsInput = false;
  }
}

TerminalGuard::~TerminalGuard() { Restore(); }

std::optional<WindowSizeMsg> TerminalGuard::Size() const {
  const State& t = *state_;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!t.outputIsConsole || !GetConsoleScreenBufferInfo(t.output, &info)) return std::nullopt;
  // The visible window, not the buffer, which may be far taller.
  return WindowSizeMsg{info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Bottom - info.srWindow.Top + 1};
}

int TerminalGuard::OutputFd() const { return state_->outputFd; }
int TerminalGuard::StopSignal() const { return 0; }
bool TerminalGuard::InputIsTerminal() const { return true; }  // Open refuses any other input
bool TerminalGuard::OutputIsTerminal() const { return state_->outputIsConsole; }

std::optional<std::string> TerminalGuard::Write(std::string_view bytes) const {
  State& t = *state_;
  std::string joined;
  const std::string_view out = WithPendingSetup(t.setupPending, bytes, joined);
  if (writeAll(t.output, out.data(), out.size())) return std::nullopt;
  return systemText(GetLastError());
}

TerminalEvents TerminalGuard::Wait(const Wake& wake, int timeoutMs, bool readInput) {
  State& t = *state_;
  TerminalEvents events;
  HANDLE handles[3] = {controlEvent, wake.state().event, t.input};
  const DWORD count = readInput ? 3 : 2;
  const DWORD result = WaitForMultipleObjects(count, handles, FALSE, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
  if (result == WAIT_FAILED) {
    events.error = lastErrorText("could not wait for input");
    return events;
  }
  if (result == WAIT_TIMEOUT) return events;
  // The wait names the first object ready only: each is asked.
  if (WaitForSingleObject(controlEvent, 0) == WAIT_OBJECT_0) {
    ResetEvent(controlEvent);
    const unsigned control = pendingControl.exchange(0);
    events.interrupted = (control & kInterrupt) != 0;
    events.terminated = (control & kTerminate) != 0;
  }
  events.woke = WaitForSingleObject(handles[1], 0) == WAIT_OBJECT_0;
  if (readInput && WaitForSingleObject(t.input, 0) == WAIT_OBJECT_0) readRecords(t, events);
  return events;
}

}  // namespace term
