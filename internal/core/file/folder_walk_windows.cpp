#include <windows.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "internal/core/file/folder_walk.hpp"
#include "internal/core/file/fs_path.hpp"
#include "internal/core/file/sys_error.hpp"
#include "internal/core/file/windows_file.hpp"

namespace vexlat::file {
namespace {

// Folders are held without FILE_SHARE_DELETE: while open, no one can rename or
// remove them, so a path through them names the folder that was checked.
constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;
constexpr DWORD kFolderShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

HANDLE openFolder(const std::string& path, DWORD flags) {
  return CreateFileW(Wide(path).c_str(), kFolderAccess, kFolderShare, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

DWORD attributesOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileInformationByHandle(handle, &info) ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

// The first element of `path` that exists and is not a folder, else `path`:
// what a failed creation names, as on the other systems.
std::string inTheWay(const std::string& path) {
  for (std::size_t end = path.find_first_of("/\\", 1); end != std::string::npos;
       end = path.find_first_of("/\\", end + 1)) {
    std::error_code ec;
    const auto status = std::filesystem::status(FsPath(path.substr(0, end)), ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) return path.substr(0, end);
  }
  return path;
}

HANDLE asHandle(std::intptr_t native) { return reinterpret_cast<HANDLE>(native); }
std::intptr_t asNative(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

}  // namespace

// MAX_PATH counts the final null; no element longer than 255 UTF-16 units.
const std::size_t kPathMax = MAX_PATH;
const std::size_t kNameMax = 255;

void FolderHandle::close() noexcept {
  if (native_ != -1) CloseHandle(asHandle(native_));
  native_ = -1;
}

Result<FolderHandle> OpenFolder(std::string_view folder, bool create) {
  std::string path(folder);
  // "C:/" keeps its separator: "C:" alone is the working folder of drive C.
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\') && path[path.size() - 2] != ':') {
    path.pop_back();
  }
  if (path.empty()) path = ".";
  if (create && path != ".") {
    std::error_code ec;
    std::filesystem::create_directories(FsPath(path), ec);
    if (ec) return Fail("mkdir " + domain::EscapedLineBreaks(inTheWay(path)) + ": " + ec.message());
  }
  const HANDLE handle = openFolder(path, 0);
  if (handle == INVALID_HANDLE_VALUE) return WinError("open", path, GetLastError());
  FolderHandle opened(asNative(handle), path);
  if ((attributesOf(handle) & FILE_ATTRIBUTE_DIRECTORY) == 0) return WinError("open", path, ERROR_DIRECTORY);
  return opened;
}

Result<FolderHandle> WalkBelow(const FolderHandle& start, std::string_view startShown, std::string_view folders,
                               std::string_view target) {
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), asHandle(start.Native()), GetCurrentProcess(), &copy, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    return WinError("open", startShown.empty() ? "." : startShown, GetLastError());
  }
  auto current = std::make_unique<FolderHandle>(asNative(copy), start.Path());
  std::string shown(startShown);
  while (!folders.empty()) {
    const std::string element = TakeFirstElement(folders);
    shown = ShownPath(shown, element);
    const std::string path = InFolder(current->Path(), element);

    // The reparse point itself is opened, never what it points to.
    HANDLE handle = openFolder(path, FILE_FLAG_OPEN_REPARSE_POINT);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) {
      // Made here, or by someone else meanwhile: either way it is opened without following a link.
      if (!CreateDirectoryW(Wide(path).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return WinError("mkdir", shown, GetLastError());
      }
      handle = openFolder(path, FILE_FLAG_OPEN_REPARSE_POINT);
    }
    if (handle == INVALID_HANDLE_VALUE) return WinError("open", shown, GetLastError());
    auto next = std::make_unique<FolderHandle>(asNative(handle), path, std::move(current));
    const DWORD attributes = attributesOf(handle);
    if (attributes == INVALID_FILE_ATTRIBUTES) return WinError("open", shown, GetLastError());
    // A symbolic link, a junction or a mount point alike.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return RefuseLink(target, shown);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return WinError("open", shown, ERROR_DIRECTORY);
    current = std::move(next);
  }
  return std::move(*current);
}

bool IsLinkIn(const FolderHandle& folder, const std::string& name) {
  const DWORD attributes = GetFileAttributesW(Wide(InFolder(folder.Path(), name)).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace vexlat::file
