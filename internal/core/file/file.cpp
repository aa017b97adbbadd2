#include "internal/core/file/file.hpp"

#include <filesystem>
#include <system_error>

#include "internal/core/file/base64.hpp"
#include "internal/core/file/folder_walk.hpp"
#include "internal/core/file/fs_path.hpp"
#include "internal/core/file/sys_error.hpp"
#include "internal/core/file/temp_file.hpp"
#include "internal/core/path_elements.hpp"

namespace vexlat::file {
namespace {

// What the file system would refuse with ENAMETOOLONG, refused before any of
// it is touched, with the path shortened in the text.
Status checkPathLimits(std::string_view path) {
  const auto shown = [](std::string_view text) {
    constexpr std::size_t kShown = 80;
    return text.size() <= kShown ? std::string(text) : std::string(text.substr(0, kShown)) + "...";
  };
  if (path.size() >= kPathMax) {
    return Fail("The path " + shown(path) + " is too long: " + std::to_string(path.size()) +
                " bytes, the system takes fewer than " + std::to_string(kPathMax));
  }
  for (const PathElement& e : SplitPath(path)) {
    if (e.name.size() > kNameMax) {
      return Fail("The name " + shown(e.name) + " is too long: " + std::to_string(e.name.size()) +
                  " bytes, the system takes at most " + std::to_string(kNameMax));
    }
  }
  return {};
}

// Whether `path` is a plain relative path: no leading "/", no empty, "." or ".." element.
bool isCleanRelative(std::string_view path) {
  for (const PathElement& e : SplitPath(path)) {
    if (e.name.empty() || e.name == "." || e.name == "..") return false;
  }
  return true;
}

}  // namespace

std::unexpected<Error> RefuseLink(std::string_view target, std::string_view link) {
  return Fail("Refusing to write the file " + domain::Quoted(target) + ": " + domain::Quoted(link) +
              " is a symbolic link, which is never followed");
}

Result<bool> Exists(const std::string& path) {
  // std::filesystem on every system: the C library's stat is not the same call
  // everywhere (Windows gives every folder inode 0).
  std::error_code ec;
  const auto status = std::filesystem::status(FsPath(path), ec);
  if (!ec) return true;
  // A file where a folder should be is a fault of the path, not an absence.
  if (status.type() == std::filesystem::file_type::not_found && ec != std::errc::not_a_directory) return false;
  return Fail("stat " + domain::EscapedLineBreaks(path) + ": " + ec.message());
}

Status WriteJsonTextFile(const std::string& path, std::string_view json) {
  // The temporary file lies beside the target so that the rename never
  // crosses a file system.
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  auto folderFd = OpenFolder(folder, false);
  if (!folderFd) return std::unexpected(folderFd.error());
  TempFile temp;
  // Hidden, and listed among the live temporaries, since a copy left behind holds the API key.
  if (auto st = temp.Create(*folderFd, folder, ".json-", true); !st) return st;
  if (auto st = temp.Write(json); !st) return st;
  if (auto st = temp.Sync(); !st) return st;
  return temp.RenameTo(name, path);
}

Status SaveBase64ToFile(std::string_view base64, const std::string& containingFolder,
                        const std::string& relativePath) {
  if (base64.empty()) return Fail("empty base64 input");
  if (relativePath.empty()) return Fail("empty path");
  const std::string target = ShownPath(containingFolder, relativePath);
  if (!isCleanRelative(relativePath)) {
    return Fail("Refusing to write the file " + domain::Quoted(target) +
                ": its path is not a plain path below its folder");
  }
  if (auto st = checkPathLimits(target); !st) return st;
  auto bytes = DecodePayload(base64);
  if (!bytes) return std::unexpected(bytes.error());

  const auto slash = relativePath.rfind('/');
  const std::string folders = slash == std::string::npos ? "" : relativePath.substr(0, slash);
  const std::string name = slash == std::string::npos ? relativePath : relativePath.substr(slash + 1);
  auto top = OpenFolder(containingFolder, true);
  if (!top) return std::unexpected(top.error());
  auto folder = WalkBelow(*top, containingFolder, folders, target);
  if (!folder) return std::unexpected(folder.error());
  const std::string folderShown = ShownPath(containingFolder, folders);

  // The rename would replace a link at the target rather than follow it, but
  // a link there is as much the user's as one on the way: it is left alone.
  if (IsLinkIn(*folder, name)) return RefuseLink(target, target);
  TempFile temp;
  if (auto made = temp.Create(*folder, folders.empty() ? containingFolder : folderShown, ".tmp-", false, name);
      !made) {
    return made;
  }
  if (auto written = temp.Write(*bytes); !written) return written;
  if (auto synced = temp.Sync(); !synced) return synced;
  if (auto closed = temp.Close(); !closed) return closed;
  auto renamed = temp.RenameTo(name, target);
  if (renamed) return {};
  return WriteDirect(*folder, name, target, *bytes, renamed.error());
}

}  // namespace vexlat::file
