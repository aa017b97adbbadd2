#include <windows.h>

#include <cstdint>

#include "internal/core/file/file.hpp"
#include "internal/core/file/windows_file.hpp"

namespace vexlat::file {

Result<std::string> GetDataFromFile(const std::string& path, std::size_t maxBytes, std::string_view limitText) {
  // FILE_FLAG_BACKUP_SEMANTICS opens a folder too, so that it is refused below
  // as on other systems rather than with "access denied".
  const HANDLE opened = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return WinError("open", path, GetLastError());
  const Handle file(opened);
  // A device (NUL, CON) or a pipe is refused before anything is read from it.
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(opened) != FILE_TYPE_DISK || !GetFileInformationByHandle(opened, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Fail(path + " is not a regular file");
  }
  const std::string tooLarge = path + " is larger than " + std::string(limitText);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(opened, &size)) return WinError("stat", path, GetLastError());
  if (static_cast<std::uintmax_t>(size.QuadPart) > maxBytes) return Fail(tooLarge);
  std::string data;
  data.reserve(static_cast<std::size_t>(size.QuadPart));
  char buffer[65536];
  // Stops as soon as more than the bound has arrived: the file grew since it was checked.
  while (data.size() <= maxBytes) {
    DWORD read = 0;
    if (!ReadFile(opened, buffer, sizeof buffer, &read, nullptr)) return WinError("read", path, GetLastError());
    if (read == 0) break;
    data.append(buffer, read);
  }
  if (data.size() > maxBytes) return Fail(tooLarge);
  return data;
}

}  // namespace vexlat::file
