#include "internal/core/file/file.hpp"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

#include "internal/core/file/base64.hpp"
#include "internal/core/file/disk.hpp"
#include "internal/core/path_elements.hpp"

// The flow of each write and read, the same on every system; what differs
// per system is behind disk.hpp.
namespace vexlat::file {
namespace {

// `elements` joined with "/".
std::string joined(std::span<const std::string> elements) {
  std::string path;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) path.push_back('/');
    path.append(elements[i]);
  }
  return path;
}

// What the file system would refuse with ENAMETOOLONG, refused before any of
// it is touched, with the path shortened in the text. `target` is the
// containing folder as written followed by `elements`, the path below it.
Status checkPathLimits(std::string_view target, std::string_view containingFolder,
                       std::span<const std::string> elements) {
  const auto shown = [](std::string_view text) {
    constexpr std::size_t kShown = 80;
    return text.size() <= kShown ? std::string(text) : std::string(text.substr(0, kShown)) + "...";
  };
  if (target.size() >= kPathMax) {
    return Fail("The path " + shown(target) + " is too long: " + std::to_string(target.size()) +
                " bytes, the system takes fewer than " + std::to_string(kPathMax));
  }
  const auto checkName = [&](std::string_view name) -> Status {
    if (name.size() <= kNameMax) return {};
    return Fail("The name " + shown(name) + " is too long: " + std::to_string(name.size()) +
                " bytes, the system takes at most " + std::to_string(kNameMax));
  };
  // The user's folder has no elements of its own yet: split as the guard splits.
  for (const PathElement& e : SplitPath(containingFolder)) {
    if (auto st = checkName(e.name); !st) return st;
  }
  for (const std::string& name : elements) {
    if (auto st = checkName(name); !st) return st;
  }
  return {};
}

// Whether `elements` make a plain relative path: no empty, "." or ".."
// element, none that holds a "/" (which the walk would take as a folder of
// its own, followed if a link).
bool isCleanRelative(std::span<const std::string> elements) {
  for (const std::string& name : elements) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return false;
  }
  return true;
}

// How many folders below the containing ones a pull keeps open.
constexpr std::size_t kKeptBelow = 8;

// Writes `bytes` to a temporary file in `folder` and renames it onto `name`
// (shown as `target`), else writes them straight into the file.
// A file that replaces a regular one keeps its mode, `keptMode`.
Status replaceIn(const FolderHandle& folder, std::string_view folderShown, const std::string& name,
                 std::string_view target, std::string_view bytes, std::optional<std::uint32_t> keptMode) {
  TempFile temp;
  if (auto made = temp.Create(folder, folderShown, ".tmp-", false, keptMode); !made) return made;
  if (auto written = temp.Write(bytes); !written) return written;
  if (auto synced = temp.Sync(); !synced) return synced;
  if (auto closed = temp.Close(); !closed) return closed;
  auto renamed = temp.RenameTo(name, target);
  if (renamed) return {};
  return WriteDirect(folder, name, target, bytes, renamed.error());
}

}  // namespace

struct PullFolders::Kept {
  struct Folder {
    std::string containing;
    std::string below;  // the elements joined, "" for the containing folder itself
    FolderHandle handle;
  };
  std::deque<Folder> containing;  // never more than a pull's languages name: kept all
  std::deque<Folder> below;       // the last kKeptBelow, newest last

  static const FolderHandle* find(const std::deque<Folder>& kept, std::string_view folder, std::string_view path) {
    for (const Folder& f : kept) {
      if (f.containing == folder && f.below == path) return &f.handle;
    }
    return nullptr;
  }

  // `containingFolder`, made when missing, then the walk down `folders` (see WalkBelow).
  Result<const FolderHandle*> open(const std::string& containingFolder, std::span<const std::string> folders,
                                   std::string_view target) {
    const FolderHandle* top = find(containing, containingFolder, "");
    if (top == nullptr) {
      auto opened = OpenFolder(containingFolder, true);
      if (!opened) return std::unexpected(opened.error());
      containing.push_back({containingFolder, "", std::move(*opened)});
      top = &containing.back().handle;
    }
    if (folders.empty()) return top;
    const std::string path = joined(folders);
    if (const FolderHandle* kept = find(below, containingFolder, path)) return kept;
    auto walked = WalkBelow(*top, containingFolder, folders, target);
    if (!walked) return std::unexpected(walked.error());
    if (below.size() == kKeptBelow) below.pop_front();
    below.push_back({containingFolder, path, std::move(*walked)});
    return &below.back().handle;
  }
};

PullFolders::PullFolders() : kept_(std::make_unique<Kept>()) {}
PullFolders::~PullFolders() = default;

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

Result<std::string> GetDataFromFile(const std::string& path, std::size_t maxBytes, std::string_view limitText) {
  auto file = FileReader::Open(path);
  if (!file) return std::unexpected(file.error());
  // Judged on what was opened, before a byte is read.
  auto length = file->RegularLength();
  if (!length) return std::unexpected(length.error());
  if (!*length) return Fail(path + " is not a regular file");
  const std::string tooLarge = path + " is larger than " + std::string(limitText);
  if (**length > maxBytes) return Fail(tooLarge);
  std::string data;
  data.reserve(static_cast<std::size_t>(**length));
  // On the heap: mingw g++ 12 fails on a frame this large under -fstack-clash-protection.
  std::vector<char> buffer(65536);
  // Stops as soon as more than the bound has arrived: the file grew since it was checked.
  while (data.size() <= maxBytes) {
    auto read = file->Read(buffer);
    if (!read) return std::unexpected(read.error());
    if (*read == 0) break;
    data.append(buffer.data(), *read);
  }
  if (data.size() > maxBytes) return Fail(tooLarge);
  return data;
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

namespace {

// What SaveBase64ToFile judges before it touches the disk: the file's bytes, or why not.
Result<std::string> bytesToSave(std::string_view base64, const std::string& containingFolder,
                                const std::vector<std::string>& elements) {
  if (base64.empty()) return Fail("empty base64 input");
  const std::string relativePath = joined(elements);
  if (relativePath.empty()) return Fail("empty path");
  const std::string target = ShownPath(containingFolder, relativePath);
  if (!isCleanRelative(elements)) {
    return Fail("Refusing to write the file " + domain::Quoted(target) +
                ": its path is not a plain path below its folder");
  }
  if (auto st = checkPathLimits(target, containingFolder, elements); !st) return std::unexpected(st.error());
  return DecodePayload(base64);
}

}  // namespace

Status CheckBase64ToFile(std::string_view base64, const std::string& containingFolder,
                         const std::vector<std::string>& elements) {
  auto bytes = bytesToSave(base64, containingFolder, elements);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return CheckPlace(containingFolder, elements, *bytes);
}

Result<Saved> SaveBase64ToFile(std::string_view base64, const std::string& containingFolder,
                               const std::vector<std::string>& elements, PullFolders* folders) {
  auto bytes = bytesToSave(base64, containingFolder, elements);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  const std::string target = ShownPath(containingFolder, joined(elements));

  const std::span<const std::string> below(elements.data(), elements.size() - 1);
  const std::string& name = elements.back();
  PullFolders forThisFile;
  auto opened = (folders != nullptr ? folders : &forThisFile)->kept_->open(containingFolder, below, target);
  if (!opened) return std::unexpected(opened.error());
  const FolderHandle& folder = **opened;
  const std::string folderShown = below.empty() ? containingFolder : ShownPath(containingFolder, joined(below));

  // The rename would replace a link at the target rather than follow it, but
  // a link there is as much the user's as one on the way: it is left alone.
  // One look at the target serves the link check, the comparison and the kept mode.
  const TargetState there = StateOf(folder, name);
  if (there.link) return RefuseLink(target, target);
  if (HoldsExactly(folder, name, there, *bytes)) return Saved::Unchanged;
  if (auto written = replaceIn(folder, folderShown, name, target, *bytes, there.keptMode); !written) {
    return std::unexpected(written.error());
  }
  return Saved::Written;
}

}  // namespace vexlat::file
