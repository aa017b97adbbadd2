// Whether the runtime puts the Windows console back, for the wine test of the
// console side (tests/e2e/test_windows_console.py):
//   console_modes <way> <report file>
// writes the console's modes and output code page as found, runs itself as a
// child on the same console that opens the runtime's terminal and leaves by
// <way>, then writes the modes again and the child's exit code:
//   quit       the terminal restored as a run ends (the guard's destructor)
//   exception  an access violation: the unhandled-exception filter
//   terminate  std::terminate
//   control    the child's session waits until a console control event ends
//              it (the test types Ctrl+C, which wine's console on a terminal
//              sends as an event, processed input or not)
// The child writes the modes it set up into the report too ("open"), and for
// a control event what its wait saw.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "internal/term/session.hpp"
#include "internal/term/terminal.hpp"
#include "internal/term/wake.hpp"

namespace {

std::string modes() {
  HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  DWORD inMode = 0, outMode = 0;
  const bool ok = GetConsoleMode(in, &inMode) && GetConsoleMode(out, &outMode);
  CloseHandle(in);
  CloseHandle(out);
  if (!ok) return "no console";
  return "input " + std::to_string(inMode) + " output " + std::to_string(outMode) + " codepage " +
         std::to_string(GetConsoleOutputCP());
}

void report(const char* path, const std::string& line) {
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

// The loop's side: a session waiting until something ends it.
int waitForControl(const char* path) {
  term::Wake wake;
  auto session = term::Session::Open(term::ProgramOptions{}, wake);
  if (!session) {
    report(path, "error " + session.error());
    return 2;
  }
  report(path, "open " + modes());
  for (;;) {
    term::SessionEvent event = (*session)->Wait(std::nullopt);
    if (event.interrupted || event.terminated || event.error) {
      report(path, std::string("seen") + (event.interrupted ? " interrupted" : "") +
                       (event.terminated ? " terminated" : "") + (event.error ? " error" : ""));
      break;
    }
  }
  session->reset();
  report(path, "restored");
  return 1;
}

BOOL WINAPI ignoreControl(DWORD) { return TRUE; }

bool reported(const char* path, const std::string& start) {
  FILE* f = std::fopen(path, "r");
  if (f == nullptr) return false;
  char line[512];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, f) != nullptr) found = std::string(line).rfind(start, 0) == 0;
  std::fclose(f);
  return found;
}

int child(const std::string& way, const char* path) {
  if (way == "control") return waitForControl(path);
  term::TerminalGuard terminal;
  if (auto error = terminal.Open(-1, 1)) {
    report(path, "error " + *error);
    return 2;
  }
  report(path, "open " + modes());
  if (way == "exception") {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  }
  if (way == "terminate") std::terminate();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "child") return child(argv[2], argv[3]);
  if (argc != 3) return 2;
  const char* path = argv[2];
  report(path, "before " + modes());
  std::string command = std::string("\"") + argv[0] + "\" child " + argv[1] + " \"" + path + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The control event reaches every process on the console: this one lives on.
  SetConsoleCtrlHandler(ignoreControl, TRUE);
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return 3;
  // Wine may keep a process that had a control event from ending: once the child
  // has said it restored the console, which is what matters here, it is ended.
  while (WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT) {
    if (reported(path, "restored") && WaitForSingleObject(process.hProcess, 2000) == WAIT_TIMEOUT)
      TerminateProcess(process.hProcess, 99);
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  report(path, "after " + modes());
  report(path, "exit " + std::to_string(code));
  return 0;
}
