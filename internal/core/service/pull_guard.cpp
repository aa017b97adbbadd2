#include "internal/core/service/pull_guard.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "internal/core/domain/quoted.hpp"
#include "internal/core/path_elements.hpp"
#include "internal/core/service/pull_formats.hpp"
#include "internal/core/service/pull_names.hpp"
#include "internal/core/service/pull_path.hpp"

namespace vexlat::service {

namespace {

constexpr std::array<std::string_view, 4> kVersionControl = {".git", ".hg", ".svn", ".bzr"};

constexpr std::string_view kNotATranslation = "only translation files are written (see FORMATS in vexlat(1))";
constexpr std::string_view kObeyed =
    "it names a file that build tools, package managers, shells, CI or editors run or obey";
constexpr std::string_view kClimbs = "its path holds a \".\" or \"..\" element, and a pull never climbs";
constexpr std::string_view kCharacters =
    "a name in its path holds a character other than letters, marks, digits, \".\", \"_\", \"-\", \"+\", \"@\" and "
    "inner spaces";
constexpr std::string_view kNotValues = "below res/ only Android's values and values-* folders are written";
constexpr std::string_view kCodeInAFolder =
    "a file in a code format is written in its language folder itself, so its name holds no \"/\"";
constexpr std::string_view kATest =
    "a test runner would run it as a test, story or benchmark (see FORMATS in vexlat(1))";
constexpr std::string_view kCodeName =
    "a framework or tool loads a file of that name by itself (see FORMATS in vexlat(1))";
constexpr std::string_view kCodeFolder =
    "a framework or test runner loads the code below one of its folders (see FORMATS in vexlat(1))";
constexpr std::string_view kOtherLanguage =
    "a file in a code format names its language in its name or its language folder (see FORMATS in vexlat(1))";

template <class Names>
bool isOneOf(std::string_view folded, const Names& names) {
  return std::ranges::find(names, folded) != std::ranges::end(names);
}

std::string_view extensionOf(std::string_view folded) {
  const auto dot = folded.rfind('.');
  return dot == std::string_view::npos ? "" : folded.substr(dot + 1);
}

std::string_view stemOf(std::string_view name) { return name.substr(0, name.rfind('.')); }

bool isCode(std::string_view extension) { return isOneOf(extension, formats::kCodeExtensions); }

bool isTranslationFormat(std::string_view extension) {
  return std::ranges::any_of(formats::kTranslationExtensions,
                             [&](const formats::Row& row) { return row.name == extension; });
}

// Why a character of the service's part is refused, or nothing.
std::optional<std::string_view> badCharacter(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return "its name holds a control character";
    if (c == '\\') return "its name holds \"\\\", a separator on Windows";
    if (c == ':') return "its name holds \":\", a drive or a stream on Windows";
  }
  return std::nullopt;
}

bool climbs(std::string_view element) { return element == "." || element == ".."; }

// Whether `value` from the service holds a "." or ".." element of its own.
bool climbsAnywhere(std::string_view value) {
  return std::ranges::any_of(SplitPath(value), [](const PathElement& e) { return climbs(e.name); });
}

// The path as the file system will see it, folded: the names of the user's
// containing folder with "." dropped and ".." applied where it can be, then
// the names below it, which hold the service's bytes.
struct FoldedPath {
  std::vector<std::string> names;
  std::size_t firstBelow = 0;  // where the names below the containing folder begin
  bool relative = true;        // the user's path is relative: the names start at the working folder

  // Whether the name at `index` lies directly in the working folder.
  bool inWorkingFolder(std::size_t index) const { return relative && index == 0; }
  bool inConfigRoot(std::size_t index) const { return index > 0 && names[index - 1] == "config"; }
  // Directly in src/main/resources or src/test/resources: a Java classpath root.
  bool inClasspathRoot(std::size_t index) const {
    return index >= 3 && names[index - 3] == "src" && (names[index - 2] == "main" || names[index - 2] == "test") &&
           names[index - 1] == "resources";
  }
};

FoldedPath foldedPath(std::string_view containingFolder, const std::vector<std::string>& below) {
  FoldedPath path;
  path.relative = !containingFolder.starts_with('/') && containingFolder.find(':') == std::string_view::npos;
  for (const PathElement& e : SplitPath(containingFolder)) {
    if (e.name.empty() || e.name == ".") continue;
    if (e.name == ".." && !path.names.empty() && path.names.back() != "..") {
      path.names.pop_back();
    } else {
      path.names.push_back(Fold(e.name));
    }
  }
  path.firstBelow = path.names.size();
  for (const std::string& name : below) path.names.push_back(Fold(name));
  return path;
}

// Whether the tool file `row` is where its tool reads it.
bool inScope(const formats::ToolFile& row, const FoldedPath& path, std::size_t index) {
  return (row.scope & formats::kAnywhere) != 0 ||
         ((row.scope & formats::kWorkingFolder) != 0 && path.inWorkingFolder(index)) ||
         ((row.scope & formats::kConfigRoot) != 0 && path.inConfigRoot(index)) ||
         ((row.scope & formats::kClasspathRoot) != 0 && path.inClasspathRoot(index));
}

bool isToolFile(const FoldedPath& path, std::size_t index) {
  return std::ranges::any_of(formats::kToolFiles, [&](const formats::ToolFile& row) {
    return Matches(row.name, path.names[index]) && inScope(row, path, index);
  });
}

// Why a name that holds a byte from the service is refused, or nothing;
// `last` when it names the file itself.
std::optional<std::string_view> badName(std::string_view name, const FoldedPath& path, std::size_t index, bool last) {
  const std::string& folded = path.names[index];
  if (isOneOf(folded, kVersionControl)) return "its path leads into version-control data";
  if (folded == "vexlat.json") return "it would replace the configuration file vexlat.json";
  if (folded.starts_with('.')) return "it names a hidden file or folder";
  if (name.ends_with('.') || name.ends_with(' ')) return "a name in its path ends in a dot or a space";
  if (IsDevice(folded)) return "a name in its path is a device on Windows";
  if (IsShortName(folded)) return "a name in its path has the shape of a Windows short name";
  if (isToolFile(path, index)) return kObeyed;
  if (std::ranges::any_of(formats::kCodeFolders, [&](const formats::Row& row) { return Matches(row.name, folded); })) {
    return kNotATranslation;
  }
  if (!HasOnlyNameCharacters(name)) return kCharacters;
  if (last && !isTranslationFormat(extensionOf(folded))) return kNotATranslation;
  return std::nullopt;
}

// Whether the folded folder names hold `run` ("config/initializers") as consecutive names.
bool holdsRun(std::span<const std::string> folders, std::string_view run) {
  std::vector<std::string_view> wanted;
  for (const PathElement& e : SplitPath(run)) wanted.push_back(e.name);
  if (wanted.size() > folders.size()) return false;
  for (std::size_t at = 0; at + wanted.size() <= folders.size(); ++at) {
    if (std::equal(wanted.begin(), wanted.end(), folders.begin() + static_cast<std::ptrdiff_t>(at))) return true;
  }
  return false;
}

bool holdsCodeFolderRun(std::span<const std::string> folders) {
  return std::ranges::any_of(formats::kCodeFolderRuns,
                             [&](const formats::Row& row) { return holdsRun(folders, row.name); });
}

// Whether `words` hold `part` as consecutive words.
bool holdsWords(const std::vector<std::string>& words, const std::vector<std::string>& part) {
  return !part.empty() && std::ranges::search(words, part).begin() != words.end();
}

// A test, story or benchmark by the words of its stem; a word that is also the
// language's own code is that language.
bool isTestByName(std::string_view stem, const std::vector<std::string>& codeWords) {
  const std::vector<std::string> words = Words(stem);
  if (words.empty()) return false;
  return std::ranges::any_of(formats::kTestWords, [&](const formats::TestWord& row) {
    if (row.language && std::ranges::find(codeWords, row.word) != codeWords.end()) return false;
    return words.back() == row.word || (row.first && words.front() == row.word);
  });
}

// What the formats that are code must also meet, once every name is judged.
std::optional<std::string_view> badCode(std::string_view filename, const FoldedPath& path,
                                        const domain::Platform& layout, const domain::Language& language) {
  if (filename.find('/') != std::string_view::npos) return kCodeInAFolder;
  const std::string& name = path.names.back();
  const std::span<const std::string> folders(path.names.data(), path.names.size() - 1);
  const std::vector<std::string> codeWords = Words(language.Code);
  if (isTestByName(stemOf(filename), codeWords)) return kATest;
  const bool codeName = std::ranges::any_of(formats::kCodeNames, [&](const formats::CodeName& row) {
    return Matches(row.name, name) && (row.under.empty() || isOneOf(row.under, folders));
  });
  if (codeName) return kCodeName;
  if (holdsCodeFolderRun(folders)) return kCodeFolder;
  if (holdsWords(Words(stemOf(filename)), codeWords)) return std::nullopt;
  const std::string folderPart = FolderPart(layout, language);  // SplitPath's names point into it
  for (const PathElement& e : SplitPath(folderPart)) {
    if (!e.name.empty() && Words(e.name) == codeWords) return std::nullopt;
  }
  return kOtherLanguage;
}

// Below res/ (the user's path ends in it), the first name is Android's values or values-*.
bool outsideValues(const FoldedPath& path) {
  if (path.firstBelow == 0 || path.names[path.firstBelow - 1] != "res" || path.firstBelow >= path.names.size()) {
    return false;
  }
  const std::string& folder = path.names[path.firstBelow];
  return folder != "values" && !folder.starts_with("values-");
}

// The names that the user's tail and `supplied` make below the containing
// folder, judged; the first refusal, or the names. `complete` when `supplied`
// ends in the file's name.
Result<std::vector<std::string>> judgeBelow(const std::string& containingFolder, std::string_view tail,
                                            std::string_view supplied, bool complete, FoldedPath& path) {
  // The service's part begins with no "/", so every element of the joined path
  // holds a byte of it: the first one runs on from the user's last name.
  const std::string below = std::string(tail) + std::string(supplied);
  std::vector<std::string> names;
  const std::vector<PathElement> elements = SplitPath(below);
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (elements[i].name.empty()) continue;  // "a//b" is "a/b"
    if (climbs(elements[i].name)) return Fail(std::string(kClimbs));
    names.emplace_back(elements[i].name);
  }
  path = foldedPath(containingFolder, names);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool last = complete && i + 1 == names.size();
    if (auto why = badName(names[i], path, path.firstBelow + i, last)) return Fail(std::string(*why));
  }
  if (outsideValues(path)) return Fail(std::string(kNotValues));
  return names;
}

Status refuseValue(std::string_view what, std::string_view value, std::string_view why) {
  return Fail("Refusing " + std::string(what) + " " + domain::Quoted(value) + ": " + std::string(why));
}

// A layout field that makes one folder name, or a part of one: no "/", no
// "." or ".." of its own, only the characters of names.
bool isOneName(std::string_view field) {
  return field.empty() || (!climbs(field) && HasOnlyNameCharacters(field));
}

}  // namespace

Status GuardLanguageFolder(std::string_view translationsPath, const domain::Platform& layout,
                           const domain::Language& language) {
  if (!IsLanguageCode(language.Code)) {
    return refuseValue("the language code", language.Code,
                       "a language code is 1 to 8 letters, then parts of 1 to 8 letters or digits, each after \"-\", "
                       "\"_\", \"+\", \"@\" or \".\"");
  }
  if (!layout.HasLangDir) return {};
  const bool usesSeparator = layout.LangCodeAsPrefix || !language.Main;
  constexpr std::array<std::string_view, 5> kSeparators = {"", "-", "_", ".", "/"};
  if (usesSeparator && !isOneOf(layout.LangDirSeparator, kSeparators)) {
    return refuseValue("the platform's lang_dir_separator", layout.LangDirSeparator,
                       "a separator is \"\", \"-\", \"_\", \".\" or \"/\"");
  }
  constexpr std::string_view kOneName =
      "it is one folder name, of letters, marks, digits, \".\", \"_\", \"-\", \"+\", \"@\" and inner spaces";
  if (layout.LangCodeAsPrefix && !isOneName(layout.LangDirSuffix)) {
    return refuseValue("the platform's lang_dir_suffix", layout.LangDirSuffix, kOneName);
  }
  if (!layout.LangCodeAsPrefix && !isOneName(layout.LangDirPrefix)) {
    return refuseValue("the platform's lang_dir_prefix", layout.LangDirPrefix, kOneName);
  }
  const std::string folder = FolderPart(layout, language);
  if (auto why = badCharacter(folder)) return refuseValue("the language folder", folder, *why);
  const std::string userPath = UserPath(translationsPath);
  const std::string containingFolder = ContainingFolder(userPath);
  FoldedPath path;
  auto judged = judgeBelow(containingFolder, std::string_view(userPath).substr(containingFolder.size()), folder,
                           false, path);
  if (!judged) return refuseValue("the language folder", folder, judged.error().text);
  return {};
}

Result<PullPlace> GuardPullTarget(std::string_view translationsPath, const domain::Platform& layout,
                                  const domain::Language& language, std::string_view filename) {
  const auto refuse = [filename](std::string_view why) {
    return Fail("Refusing to write the file " + domain::Quoted(filename) + ": " + std::string(why));
  };
  // A NUL would cut the path short where the system reads it.
  if (translationsPath.find('\0') != std::string_view::npos) return refuse("its path holds a NUL byte");
  if (auto values = GuardLanguageFolder(translationsPath, layout, language); !values) {
    return std::unexpected(std::move(values.error()));
  }
  const std::string userPath = UserPath(translationsPath);
  PullPlace place{ContainingFolder(userPath), {}, {}};
  const std::string_view tail = std::string_view(userPath).substr(place.containingFolder.size());
  const std::string supplied = FolderPart(layout, language) + std::string(filename);

  if (auto why = badCharacter(supplied)) return refuse(*why);
  if (filename.starts_with('/') || supplied.starts_with('/')) return refuse("it names a rooted path");
  if (filename.empty() || filename.ends_with('/')) return refuse("it names no file");
  if (climbsAnywhere(filename)) return refuse(kClimbs);

  for (const PathElement& e : SplitPath(place.containingFolder)) {
    if (isOneOf(Fold(e.name), kVersionControl)) return refuse("its path leads into version-control data");
  }
  FoldedPath path;
  auto names = judgeBelow(place.containingFolder, tail, supplied, true, path);
  if (!names) return refuse(names.error().text);
  if (isCode(extensionOf(path.names.back()))) {
    if (auto why = badCode(filename, path, layout, language)) return refuse(*why);
  }
  place.elements = std::move(*names);
  for (const std::string& name : place.elements) {
    if (!place.relativePath.empty()) place.relativePath.push_back('/');
    place.relativePath.append(name);
  }
  return place;
}

Status GuardDefaultPath(std::string_view defaultPath) {
  const auto refuse = [defaultPath](std::string_view why) {
    return Fail("The default path " + domain::Quoted(defaultPath) + " is not offered: " + std::string(why));
  };
  if (auto why = badCharacter(defaultPath)) return refuse(*why);  // a NUL among the controls
  if (defaultPath.starts_with('/')) return refuse("it names a rooted path");
  std::vector<std::string> names;
  for (const PathElement& e : SplitPath(defaultPath)) {
    if (e.name.empty()) continue;
    if (climbs(e.name)) return refuse(kClimbs);
    names.emplace_back(e.name);
  }
  const FoldedPath path = foldedPath("", names);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (auto why = badName(names[i], path, i, false)) return refuse(*why);
  }
  const bool translations =
      !path.names.empty() && std::ranges::any_of(formats::kTranslationFolders, [&](const formats::Row& row) {
        return row.name == path.names.back();
      });
  if (!translations) return refuse("its last folder is none that frameworks keep translations in");
  if (holdsCodeFolderRun(path.names)) return refuse("a framework or test runner loads the code of a folder in it");
  return {};
}

}  // namespace vexlat::service
