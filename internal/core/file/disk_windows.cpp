#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>
#include <vector>

#include "internal/core/file/disk.hpp"
#include "internal/core/file/windows_file.hpp"

// The disk on Windows: handles all the way, every folder on the way held open
// so that none can be swapped, reparse points opened rather than followed, and
// renames by handle relative to the folder's handle.
namespace vexlat::file {
namespace {

// Folders are held without FILE_SHARE_DELETE: while open, no one can rename or
// remove them, so a path through them names the folder that was checked.
constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;
constexpr DWORD kFolderShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

HANDLE asHandle(std::intptr_t native) { return reinterpret_cast<HANDLE>(native); }
std::intptr_t asNative(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// Writes all of `data` to `file`; false with GetLastError.
bool writeAll(HANDLE file, std::string_view data) {
  while (!data.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), DWORD{1} << 30));
    DWORD written = 0;
    if (!WriteFile(file, data.data(), chunk, &written, nullptr)) return false;
    data.remove_prefix(written);
  }
  return true;
}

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

std::uint32_t randomNumber() {
  thread_local std::mt19937 engine{std::random_device{}()};
  return static_cast<std::uint32_t>(engine());
}

// Renames the open `file` onto `name`, replacing what is there: relative to
// the open `folder` when it is given, else `name` is a full NT path ("\\??\\C:\\...").
// False with GetLastError.
bool renameByHandle(HANDLE file, HANDLE folder, const std::wstring& name) {
  const std::size_t nameBytes = name.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = folder;
  info->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(info->FileName, name.data(), nameBytes);
  return SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != 0;
}

// `path` as the NT path that a rename without a folder handle takes; "" when
// the system cannot make it whole.
std::wstring ntPath(const std::string& path) {
  const std::wstring wide = Wide(path);
  if (wide.empty()) return {};
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return {};
  full.resize(length);
  if (full.starts_with(L"\\\\?\\")) return L"\\??\\" + full.substr(4);
  if (full.starts_with(L"\\\\")) return L"\\??\\UNC\\" + full.substr(2);
  return L"\\??\\" + full;
}

// What a system or file system answers when it takes no folder handle in a
// rename (wine: "not found"); in a folder held open, none of them can be the
// rename's own fault.
bool takesNoFolderHandle(DWORD error) {
  return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED || error == ERROR_FILE_NOT_FOUND ||
         error == ERROR_PATH_NOT_FOUND;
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

// MAX_PATH counts the final null; no element longer than 255 UTF-16 units.
const std::size_t kPathMax = MAX_PATH;
const std::size_t kNameMax = 255;

// ---- Folders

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

Result<FolderHandle> WalkBelow(const FolderHandle& start, std::string_view startShown,
                               std::span<const std::string> folders, std::string_view target) {
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), asHandle(start.Native()), GetCurrentProcess(), &copy, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    return WinError("open", startShown.empty() ? "." : startShown, GetLastError());
  }
  auto current = std::make_unique<FolderHandle>(asNative(copy), start.Path());
  std::string shown(startShown);
  for (const std::string& element : folders) {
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

// ---- Writing

// By its path, as there is no call relative to a folder's handle: the folders
// on the way are held open. A reparse point's own attributes are read, never
// its target's. No mode is kept: a file for all gets the folder's inherited list.
TargetState StateOf(const FolderHandle& folder, const std::string& name) {
  TargetState state;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(Wide(InFolder(folder.Path(), name)).c_str(), GetFileExInfoStandard, &data)) return state;
  state.present = true;
  state.link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  state.folder = !state.link && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if ((data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
    state.regularLength = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }
  return state;
}

// A folder's access list grants creation through groups, inheritance and
// privileges that only a try tells (the read-only attribute of a folder means
// nothing to it): a pull that writes nothing leaves that to the pull that writes.
Status MayCreateIn(const FolderHandle&, std::string_view, std::string_view) { return {}; }

// By its path, as CreateFileW takes no folder handle: the folders on the way
// are held open, and the file itself is opened without following a reparse
// point and judged on the handle before a byte is read.
bool HoldsExactly(const FolderHandle& folder, const std::string& name, const TargetState& seen,
                  std::string_view data) {
  if (seen.regularLength != data.size()) return false;
  const Handle file(CreateFileW(Wide(InFolder(folder.Path(), name)).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  LARGE_INTEGER size{};
  if (GetFileType(file.Get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.Get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
      !GetFileSizeEx(file.Get(), &size) || static_cast<std::uint64_t>(size.QuadPart) != data.size()) {
    return false;
  }
  std::vector<char> buffer(65536);
  std::size_t at = 0;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return false;
    // The end must come where the bytes do: a file that grew meanwhile differs.
    if (got == 0) return at == data.size();
    if (got > data.size() - at || std::memcmp(buffer.data(), data.data() + at, got) != 0) return false;
    at += got;
  }
}

// ---- The temporary file

// A file still listed is closed and removed by its listing; a renamed one was
// closed by the rename.
TempFile::~TempFile() = default;

// No mode is kept: a file for all gets the folder's inherited list.
Status TempFile::Create(const FolderHandle& folder, std::string_view folderShown, std::string_view prefix,
                        bool ownerOnly, std::optional<std::uint32_t>) {
  for (int attempt = 0; attempt < 10000; ++attempt) {
    const std::string name = std::string(prefix) + std::to_string(randomNumber());
    const auto file = live_.Create(folder, name, ownerOnly);
    if (file != -1) {
      folder_ = &folder;
      file_ = file;
      name_ = name;
      shown_ = ShownPath(folderShown, name);
      return {};
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      return WinError("open", ShownPath(folderShown, name), error);
    }
  }
  return WinError("open", ShownPath(folderShown, std::string(prefix) + "*"), ERROR_FILE_EXISTS);
}

Status TempFile::Write(std::string_view data) {
  if (!writeAll(asHandle(file_), data)) return WinError("write", shown_, GetLastError());
  return {};
}

Status TempFile::Sync() {
  if (!FlushFileBuffers(asHandle(file_))) return WinError("sync", shown_, GetLastError());
  return {};
}

// The handle stays open: the rename works on it.
Status TempFile::Close() { return {}; }

Status TempFile::RenameTo(const std::string& name, std::string_view targetShown) {
  const std::string op = "rename " + shown_;
  const ListLock lock;
  // A removal has marked it, or is about to: a rename now would carry the mark to the target.
  if (QuittingHasBegun()) return WinError(op, targetShown, ERROR_OPERATION_ABORTED);
  bool renamed = renameByHandle(asHandle(file_), asHandle(folder_->Native()), Wide(name));
  if (!renamed && takesNoFolderHandle(GetLastError())) {
    // By the full path instead: the folders on it are held open, so it still
    // names the same folder; the file itself is still moved by its handle.
    const std::wstring full = ntPath(InFolder(folder_->Path(), name));
    renamed = !full.empty() && renameByHandle(asHandle(file_), nullptr, full);
  }
  if (!renamed) return WinError(op, targetShown, GetLastError());
  live_.Forget();
  CloseHandle(asHandle(file_));
  file_ = -1;
  return {};
}

// ---- The direct write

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

// ---- Reading

Result<FileReader> FileReader::Open(const std::string& path) {
  // FILE_FLAG_BACKUP_SEMANTICS opens a folder too, so that it is refused as
  // not a regular file, as on other systems, rather than with "access denied".
  const HANDLE opened = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return WinError("open", path, GetLastError());
  return FileReader(asNative(opened), path);
}

FileReader::~FileReader() {
  if (native_ != -1) CloseHandle(asHandle(native_));
}

Result<std::optional<std::uint64_t>> FileReader::RegularLength() const {
  const HANDLE file = asHandle(native_);
  // A device (NUL, CON) or a pipe is refused before anything is read from it.
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) return WinError("stat", path_, GetLastError());
  return static_cast<std::uint64_t>(size.QuadPart);
}

Result<std::size_t> FileReader::Read(std::span<char> buffer) {
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), DWORD{1} << 30));
  DWORD read = 0;
  if (!ReadFile(asHandle(native_), buffer.data(), chunk, &read, nullptr)) return WinError("read", path_, GetLastError());
  return static_cast<std::size_t>(read);
}

}  // namespace vexlat::file
