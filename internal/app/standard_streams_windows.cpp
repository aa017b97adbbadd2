// The standard streams through the Windows API (CMake picks this file; POSIX
// systems get a sibling).
#include <windows.h>

#include <string>

#include "internal/app/standard_streams.hpp"
#include "internal/sys/windows.hpp"

namespace vexlat::app {
namespace {

HANDLE handleOf(Stream stream) { return GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE); }

bool isOpen(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

std::unexpected<Error> cannotWrite(Stream stream, DWORD error) {
  return Fail(
      sys::WinErrorText("Cannot write to", stream == Stream::Output ? "standard output" : "standard error", error));
}

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// A console takes text in its own code page through WriteFile: UTF-16 through
// WriteConsoleW shows every name as it is spelt.
Status writeToConsole(Stream stream, HANDLE console, std::string_view text) {
  std::wstring wide = sys::Wide(text);
  if (wide.empty()) wide.assign(text.begin(), text.end());  // not UTF-8: byte by byte, as Latin-1
  std::wstring_view rest = wide;
  while (!rest.empty()) {
    DWORD written = 0;
    if (!WriteConsoleW(console, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr)) {
      return cannotWrite(stream, GetLastError());
    }
    rest.remove_prefix(written);
  }
  return {};
}

}  // namespace

bool HoldStandardStreams() {
  // Unlike descriptors, handles are never handed out again as a standard
  // stream, so no file the pull opens can become one; a missing stream is
  // still held by the empty device, so that writes to it do what they do on
  // POSIX systems.
  bool outputOpen = true;
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    if (isOpen(GetStdHandle(which))) continue;
    if (which == STD_OUTPUT_HANDLE) outputOpen = false;
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (nul != INVALID_HANDLE_VALUE) SetStdHandle(which, nul);
  }
  return outputOpen;
}

Status WriteTo(Stream stream, std::string_view text) {
  HANDLE handle = handleOf(stream);
  if (!isOpen(handle)) return StreamWasClosed(stream);
  if (isConsole(handle)) return writeToConsole(stream, handle, text);
  while (!text.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
      return cannotWrite(stream, GetLastError());
    }
    text.remove_prefix(written);
  }
  return {};
}

std::unexpected<Error> StreamWasClosed(Stream stream) { return cannotWrite(stream, ERROR_INVALID_HANDLE); }

bool IsTerminal(Stream stream) { return isConsole(handleOf(stream)); }

bool TerminalAvailable() {
  if (isConsole(GetStdHandle(STD_INPUT_HANDLE))) return true;
  HANDLE console = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return false;
  CloseHandle(console);
  return true;
}

}  // namespace vexlat::app
