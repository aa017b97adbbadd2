/*
 * Turns UTF-8 into the UTF-16 that wide system calls take, and system error codes into readable
 * messages. An error is first looked up in ErrnoOf. A code without an errno there falls back to
 * the system's message table, and one without text in that table to its bare number.
 */
#include "internal/sys/windows.hpp"

#include <cerrno>
#include <cstring>

namespace vexlat::sys {

std::wstring Wide(std::string_view utf8) {
  // The conversion call takes its length as int, so a longer text would turn negative in the cast
  // below.
  if (utf8.empty() || utf8.size() > 0x7fffffff) return {};
  const int size = static_cast<int>(utf8.size());
  // This first call only measures. With an explicit length the count includes no terminator, so an
  // embedded NUL is converted like any other character and `out` gets exactly the text's size.
  const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (wide <= 0) return {};
  std::wstring out(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, out.data(), wide);
  return out;
}

int ErrnoOf(DWORD error) noexcept {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_OPERATION_ABORTED:
      return ECANCELED;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EAGAIN;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    default:
      return 0;
  }
}

namespace {

// The system's own text for `error`, without its final full stop and line break.
std::string systemReason(DWORD error) {
  wchar_t* text = nullptr;
  // ALLOCATE_BUFFER makes the call allocate the buffer and store its address in `text`, hence the
  // cast; LocalFree must release it. IGNORE_INSERTS leaves placeholders such as %1 alone, since no
  // arguments are passed.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
      MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason;
  if (length > 0) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    reason.resize(static_cast<std::size_t>(size > 0 ? size : 0));
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), reason.data(), size, nullptr, nullptr);
    LocalFree(text);
  }
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.' ||
                             reason.back() == ' ')) {
    reason.pop_back();
  }
  if (reason.empty()) reason = "system error " + std::to_string(error);
  return reason;
}

}  // namespace

std::string WinErrorText(std::string_view op, std::string_view what, DWORD error) {
  const int err = ErrnoOf(error);
  return std::string(op) + " " + std::string(what) + ": " + (err != 0 ? std::strerror(err) : systemReason(error));
}

}  // namespace vexlat::sys
