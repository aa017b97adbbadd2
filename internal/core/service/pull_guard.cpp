#include "internal/core/service/pull_guard.hpp"

#include <utf8proc.h>

#include <array>
#include <optional>
#include <vector>

#include "internal/core/domain/quoted.hpp"
#include "internal/core/service/pull_path.hpp"
#include "internal/sys/utf8.hpp"

namespace vexlat::service {

namespace {

// Names of files that build tools, package managers, shells, CI and editors
// run or obey, folded. A closed list: a name not here lands.
constexpr std::array<std::string_view, 30> kObeyedNames = {
    "makefile", "gnumakefile", "cmakelists.txt",                     // make ("Makefile" folds alike), CMake
    "package.json", "tsconfig.json", "composer.json",                // npm and its scripts, tsc, Composer
    "build.gradle", "build.gradle.kts", "settings.gradle",           // Gradle
    "settings.gradle.kts", "gradle.properties", "gradle-wrapper.properties", "gradlew", "gradlew.bat",
    "local.properties", "androidmanifest.xml",                       // Android's SDK path and the app itself
    "pom.xml", "build.xml",                                          // Maven, Ant
    "podfile", "gemfile", "rakefile",                                // CocoaPods, Bundler, Rake
    "cargo.toml", "build.rs",                                        // Cargo and its build script
    "setup.py", "setup.cfg", "pyproject.toml",                       // Python packaging
    "go.mod",                                                        // Go
    "dockerfile", "jenkinsfile", "justfile",                         // Docker, Jenkins, just
};

// Extensions of what a shell, a system or a build runs or loads, folded.
// Translation formats that an app runs as code (.php, .js, .ts, .rb) are
// their format and land.
constexpr std::array<std::string_view, 21> kObeyedExtensions = {
    ".sh", ".bash", ".zsh", ".fish", ".ps1", ".psm1",  // shells
    ".bat", ".cmd", ".com", ".exe", ".dll",           // Windows
    ".so", ".dylib", ".jar", ".class",                // loaded libraries and classes
    ".gradle", ".kts", ".mk", ".cmake",               // build scripts
    ".py", ".pl",                                     // interpreters run them as they stand
};

constexpr std::array<std::string_view, 4> kVersionControl = {".git", ".hg", ".svn", ".bzr"};

// Windows opens a device for these, whatever the extension.
constexpr std::array<std::string_view, 4> kDevices = {"con", "nul", "aux", "prn"};

// Code points that HFS+ ignores in names: ".g\u200Cit" is ".git" on macOS.
bool ignoredByHfs(utf8proc_int32_t c) {
  return (c >= 0x200C && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x206A && c <= 0x206F) ||
         c == 0xFEFF;
}

// `name` with full Unicode case folding ("ſ" and "K" (Kelvin) fold to ASCII)
// and without the HFS+ ignorables; a byte that is no valid UTF-8 stays as it is.
std::string fold(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const sys::Utf8Char c = sys::DecodeUtf8(name, i);
    if (c.length == 0) {
      out.push_back(name[i++]);
      continue;
    }
    i += c.length;
    if (ignoredByHfs(c.codePoint)) continue;
    utf8proc_int32_t folded[4];
    int last = 0;
    const auto count = utf8proc_decompose_char(c.codePoint, folded, 4, UTF8PROC_CASEFOLD, &last);
    for (utf8proc_ssize_t k = 0; k < count && k < 4; ++k) {
      char bytes[4];
      out.append(bytes, sys::EncodeUtf8(folded[k], bytes));
    }
  }
  return out;
}

template <std::size_t N>
bool isOneOf(std::string_view folded, const std::array<std::string_view, N>& names) {
  for (std::string_view name : names) {
    if (folded == name) return true;
  }
  return false;
}

bool endsInObeyedExtension(std::string_view folded) {
  for (std::string_view extension : kObeyedExtensions) {
    if (folded.size() > extension.size() && folded.ends_with(extension)) return true;
  }
  return false;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// CON, NUL, AUX, PRN, COM1..COM9, LPT1..LPT9, with any extension (and the
// spaces Windows drops before it).
bool isDevice(std::string_view folded) {
  std::string_view stem = folded.substr(0, folded.find('.'));
  while (stem.ends_with(' ')) stem.remove_suffix(1);
  if (isOneOf(stem, kDevices)) return true;
  return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '1' &&
         stem[3] <= '9';
}

// The shape of a Windows 8.3 short name ("GIT~1", "PROGRA~1.TXT"): up to six
// characters, "~", digits, and an extension of up to three. Such a name may be
// another file's alias (git's NTFS protection refuses them the same way); a
// longer run of digits than Windows makes is refused all the same.
bool isShortName(std::string_view name) {
  const auto dot = name.find('.');
  const std::string_view stem = name.substr(0, dot);
  if (dot != std::string_view::npos) {
    const std::string_view extension = name.substr(dot + 1);
    if (extension.empty() || extension.size() > 3 || extension.find('.') != std::string_view::npos) return false;
  }
  const auto tilde = stem.rfind('~');
  if (tilde == std::string_view::npos || tilde == 0 || tilde > 6) return false;
  const std::string_view digits = stem.substr(tilde + 1);
  if (digits.empty()) return false;
  for (char c : digits) {
    if (!isDigit(c)) return false;
  }
  return true;
}

// One element of the path below the containing folder, with where its bytes came from.
struct Element {
  std::string_view text;
  bool service = false;       // holds a byte the service chose
  bool serviceFirst = false;  // begins with one
  bool folderPart = false;    // lies within the language's folder
};

// The elements of `below`, split at "/", empty ones dropped; bytes from
// `serviceFrom` on are the service's, those before `folderEnd` the folder's.
std::vector<Element> split(std::string_view below, std::size_t serviceFrom, std::size_t folderEnd) {
  std::vector<Element> out;
  for (std::size_t start = 0; start <= below.size();) {
    std::size_t end = below.find('/', start);
    if (end == std::string_view::npos) end = below.size();
    if (end > start) {
      out.push_back({below.substr(start, end - start), end > serviceFrom, start >= serviceFrom, end < folderEnd});
    }
    start = end + 1;
  }
  return out;
}

// Lexical cleaning: "." dropped, ".." removes the element before it; a ".."
// with nothing before it stays, and then leads out of the containing folder.
std::vector<Element> clean(const std::vector<Element>& elements) {
  std::vector<Element> out;
  for (const Element& e : elements) {
    if (e.text == ".") continue;
    if (e.text == ".." && !out.empty() && out.back().text != "..") {
      out.pop_back();
    } else {
      out.push_back(e);
    }
  }
  return out;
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

// Why the element of a name the service chose is refused, or nothing.
std::optional<std::string_view> badName(const Element& e) {
  const std::string folded = fold(e.text);
  if (isOneOf(folded, kVersionControl)) return "its path leads into version-control data";
  if (!e.service) return std::nullopt;  // the user's own translations path
  if (folded == "vexlat.json") return "it would replace the configuration file vexlat.json";
  if (e.serviceFirst && folded.starts_with('.')) return "it names a hidden file or folder";
  if (e.text.ends_with('.') || e.text.ends_with(' ')) return "a name in its path ends in a dot or a space";
  if (isDevice(folded)) return "a name in its path is a device on Windows";
  if (isShortName(folded)) return "a name in its path has the shape of a Windows short name";
  if (isOneOf(folded, kObeyedNames) || endsInObeyedExtension(folded)) {
    return "it names a file that build tools, package managers, shells, CI or editors run or obey";
  }
  return std::nullopt;
}

bool startsWith(const std::vector<Element>& path, const std::vector<Element>& folder) {
  if (path.size() < folder.size()) return false;
  for (std::size_t i = 0; i < folder.size(); ++i) {
    if (path[i].text != folder[i].text) return false;
  }
  return true;
}

}  // namespace

Result<PullPlace> GuardPullTarget(std::string_view translationsPath, const domain::Platform& layout,
                                  const domain::Language& language, std::string_view filename) {
  const auto refuse = [filename](std::string_view why) {
    return Fail("Refusing to write the file " + domain::Quoted(filename) + ": " + std::string(why));
  };
  PullPlace place{ContainingFolder(translationsPath), {}};
  const std::string_view tail = translationsPath.substr(place.containingFolder.size());
  const std::string folderPart = FolderPart(layout, language);
  const std::string below = std::string(tail) + folderPart + std::string(filename);
  const std::string_view supplied = std::string_view(below).substr(tail.size());

  // A NUL would cut the path short where the system reads it.
  if (translationsPath.find('\0') != std::string_view::npos) return refuse("its path holds a NUL byte");
  if (auto why = badCharacter(supplied)) return refuse(*why);
  if (filename.starts_with('/') || (place.containingFolder.empty() && below.starts_with('/'))) {
    return refuse("it names a rooted path");
  }

  // The folder part ends in "/" and the tail holds none: the language folder
  // ends with the folder part, or is the containing folder when there is none.
  const std::size_t folderEnd = folderPart.empty() ? 0 : tail.size() + folderPart.size();
  const std::vector<Element> elements = split(below, tail.size(), folderEnd);
  const std::vector<Element> target = clean(elements);
  std::vector<Element> languageFolder;
  for (const Element& e : elements) {
    if (e.folderPart) languageFolder.push_back(e);
  }
  languageFolder = clean(languageFolder);

  if (target.empty() || target.front().text == ".." ||
      (!languageFolder.empty() && languageFolder.front().text == "..")) {
    return refuse("its path leads outside the translations folder");
  }
  // The folder part names the language's folder; a ".." there would move it.
  for (const Element& e : elements) {
    if (e.folderPart && e.service && e.text == "..") return refuse("its path leads outside its language folder");
  }
  if (target.size() <= languageFolder.size() || !startsWith(target, languageFolder)) {
    return refuse("its path leads outside its language folder");
  }
  if (!target.back().service) return refuse("it names no file");

  std::vector<Element> containing = split(place.containingFolder, place.containingFolder.size(), 0);
  containing.insert(containing.end(), target.begin(), target.end());
  for (const Element& e : containing) {
    if (auto why = badName(e)) return refuse(*why);
  }
  for (const Element& e : target) {
    if (!place.relativePath.empty()) place.relativePath.push_back('/');
    place.relativePath.append(e.text);
  }
  return place;
}

}  // namespace vexlat::service
