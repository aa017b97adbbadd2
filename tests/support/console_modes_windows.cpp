// Whether the runtime puts the Windows console back, for the wine test of the
// console side (tests/e2e/test_windows_console.py):
//   console_modes <way> <report file>
// writes the console's modes and output code page as found, runs itself as a
// child on the same console that opens the runtime's terminal and leaves by
// <way>, then writes the modes again and the child's exit code:
//   quit       the terminal restored as a run ends (the guard's destructor)
//   exception  an access violation: the unhandled-exception filter
//   terminate  std::terminate
// The child writes the modes it set up into the report too ("open").
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "internal/term/terminal.hpp"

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

int child(const std::string& way, const char* path) {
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
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return 3;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  report(path, "after " + modes());
  report(path, "exit " + std::to_string(code));
  return 0;
}
