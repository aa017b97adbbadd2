#pragma once

// What the Windows files of every layer share: text in UTF-16, the reasons of
// the system's errors, and handles that close themselves. Windows only.
#include <windows.h>

#include <string>
#include <string_view>

namespace vexlat::sys {

// A UTF-8 text as the wide calls take it ("" stays ""); an invalid sequence
// gives "" as well, which every call then refuses.
std::wstring Wide(std::string_view utf8);

// The error number the C library uses for a system error, so that the texts
// read as on POSIX ("No such file or directory"); 0 when there is none.
int ErrnoOf(DWORD error) noexcept;

// "<op> <what>: <reason>" for the system error `error`: the reason as the C
// library words it where ErrnoOf knows one, else the system's own (in English).
// `what` is shown as given: a caller naming a path escapes its line breaks.
std::string WinErrorText(std::string_view op, std::string_view what, DWORD error);

// A handle closed when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr) CloseHandle(handle_);
  }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace vexlat::sys
