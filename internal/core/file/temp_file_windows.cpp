#include <windows.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "internal/core/file/sys_error.hpp"
#include "internal/core/file/temp_file.hpp"
#include "internal/core/file/windows_file.hpp"

namespace vexlat::file {
namespace {

std::uint32_t randomNumber() {
  thread_local std::mt19937 engine{std::random_device{}()};
  return static_cast<std::uint32_t>(engine());
}

HANDLE asHandle(std::intptr_t native) { return reinterpret_cast<HANDLE>(native); }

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

}  // namespace

// A file still listed is closed and removed by its listing; a renamed one was
// closed by the rename.
TempFile::~TempFile() = default;

// `replacing` is not needed: a file for all gets the folder's inherited list.
Status TempFile::Create(const FolderHandle& folder, std::string_view folderShown, std::string_view prefix,
                        bool ownerOnly, const std::string&) {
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
  while (!data.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), DWORD{1} << 30));
    DWORD written = 0;
    if (!WriteFile(asHandle(file_), data.data(), chunk, &written, nullptr)) {
      return WinError("write", shown_, GetLastError());
    }
    data.remove_prefix(written);
  }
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

}  // namespace vexlat::file
