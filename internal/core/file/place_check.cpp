#include <cerrno>
#include <filesystem>
#include <system_error>

#include "internal/core/file/disk.hpp"
#include "internal/core/file/file.hpp"

// The disk's part of a pull that writes nothing: what the write would meet,
// seen by looking along the same way without making anything.
namespace vexlat::file {
namespace {

std::string utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The containing folder is missing: the pull makes it and the folders above
// it that are missing too (links followed: the folder is the user's), from
// the nearest folder that is there.
Status checkMakingFolder(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::error_code failed;
  std::filesystem::path missing = FsPath(folder);
  std::filesystem::path above = missing.parent_path();
  while (!above.empty() && !std::filesystem::exists(above, failed)) {
    missing = above;
    above = above.parent_path();
  }
  if (above.empty()) above = ".";
  const std::string aboveShown = utf8Of(above);
  if (!std::filesystem::is_directory(above, failed)) return SysError("mkdir", aboveShown, ENOTDIR);
  auto opened = OpenFolder(aboveShown, false);
  if (!opened) return std::unexpected(opened.error());
  return MayCreateIn(*opened, "mkdir", utf8Of(missing));
}

}  // namespace

Status CheckPlace(const std::string& containingFolder, const std::vector<std::string>& elements,
                  std::string_view bytes) {
  std::string target = containingFolder;
  for (const std::string& element : elements) target = ShownPath(target, element);
  // When even that cannot be told, opening it says why.
  std::error_code failed;
  if (!containingFolder.empty() && !std::filesystem::exists(FsPath(containingFolder), failed) && !failed) {
    return checkMakingFolder(containingFolder);
  }
  auto opened = OpenFolder(containingFolder, false);
  if (!opened) return std::unexpected(opened.error());
  FolderHandle folder = std::move(*opened);
  std::string shown = containingFolder;
  for (std::size_t i = 0; i + 1 < elements.size(); ++i) {
    const std::string next = ShownPath(shown, elements[i]);
    const TargetState there = StateOf(folder, elements[i]);
    if (there.link) return RefuseLink(target, next);
    // This folder and those below it would be made here.
    if (!there.present) return MayCreateIn(folder, "mkdir", next);
    // It is there, so the walk only opens it, as the pull's would, never through a link.
    auto walked = WalkBelow(folder, shown, std::span(elements).subspan(i, 1), target);
    if (!walked) return std::unexpected(walked.error());
    folder = std::move(*walked);
    shown = next;
  }
  const TargetState there = StateOf(folder, elements.back());
  if (there.link) return RefuseLink(target, target);
  if (there.present && !there.regularLength) {
    return Fail("Cannot write the file " + domain::Quoted(target) + ": " +
                (there.folder ? "a folder" : "something that is not a regular file") + " is in its place");
  }
  // A file that already holds the bytes is left as it is: nothing to make.
  if (HoldsExactly(folder, elements.back(), there, bytes)) return {};
  return MayCreateIn(folder, "create", target);
}

}  // namespace vexlat::file
