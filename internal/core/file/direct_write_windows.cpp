#include <windows.h>

#include <algorithm>

#include "internal/core/file/folder_walk.hpp"
#include "internal/core/file/live_temporaries.hpp"
#include "internal/core/file/windows_file.hpp"

namespace vexlat::file {
namespace {

bool writeAll(HANDLE file, std::string_view data) {
  while (!data.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), DWORD{1} << 30));
    DWORD written = 0;
    if (!WriteFile(file, data.data(), chunk, &written, nullptr)) return false;
    data.remove_prefix(written);
  }
  return true;
}

// Opens `path` for writing without following a reparse point; `created` tells
// whether it was made here (then with DELETE access, to take it back).
HANDLE openTarget(const std::wstring& path, bool& created) {
  constexpr DWORD kFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
  created = false;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            kFlags, nullptr);
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) {
    file = CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW, kFlags, nullptr);
    created = file != INVALID_HANDLE_VALUE;
  }
  return file;
}

}  // namespace

// By its path, as CreateFileW takes no folder handle: the folders on the way
// are held open and cannot be swapped, and the file itself is opened without
// following a reparse point and checked on the handle.
Status WriteDirect(const FolderHandle& folder, const std::string& name, std::string_view shown, std::string_view data,
                   const Error& renameError) {
  if (QuittingHasBegun()) return std::unexpected(renameError);
  bool created = false;
  const HANDLE file = openTarget(Wide(InFolder(folder.Path(), name)), created);
  if (file == INVALID_HANDLE_VALUE) return std::unexpected(renameError);
  const auto finish = [&](bool keep) {
    if (!keep && created) RemoveWhenClosed(file);
    return CloseHandle(file) != 0;
  };
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info) || GetFileType(file) != FILE_TYPE_DISK ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    finish(false);
    return std::unexpected(renameError);
  }
  // The space is reserved without changing the end of the file or its content;
  // a file system that cannot reserve leaves it to the writes.
  FILE_ALLOCATION_INFO allocation{};
  allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(data.size());
  if (!data.empty() && !SetFileInformationByHandle(file, FileAllocationInfo, &allocation, sizeof allocation)) {
    const DWORD error = GetLastError();
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
      finish(false);
      return std::unexpected(renameError);
    }
  }
  LARGE_INTEGER length{};
  length.QuadPart = static_cast<LONGLONG>(data.size());
  bool written = writeAll(file, data) && SetFilePointerEx(file, length, nullptr, FILE_BEGIN) &&
                 SetEndOfFile(file) && FlushFileBuffers(file);
  written = finish(written) && written;
  if (written) return {};
  if (created) return std::unexpected(renameError);
  return Fail(renameError.text + " (direct write failed: " + std::string(shown) + " may be damaged)");
}

}  // namespace vexlat::file
