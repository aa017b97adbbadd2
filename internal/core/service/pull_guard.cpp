#include "internal/core/service/pull_guard.hpp"

#include <utf8proc.h>

#include <array>
#include <optional>
#include <vector>

#include "internal/core/domain/quoted.hpp"
#include "internal/core/path_elements.hpp"
#include "internal/core/service/pull_formats.hpp"
#include "internal/core/service/pull_path.hpp"
#include "internal/sys/utf8.hpp"

namespace vexlat::service {

namespace {

constexpr std::array<std::string_view, 4> kVersionControl = {".git", ".hg", ".svn", ".bzr"};

// Windows opens a device for these, whatever the extension.
constexpr std::array<std::string_view, 7> kDevices = {"con", "nul", "aux", "prn", "conin$", "conout$", "clock$"};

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

// Whether `name` matches `pattern`, where "*" stands for any run of characters.
bool matches(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && pattern[p] == name[n]) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

template <class Rows>
bool matchesAny(const Rows& rows, std::string_view folded) {
  for (const auto& row : rows) {
    if (matches(row.name, folded)) return true;
  }
  return false;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// CON, NUL, AUX, PRN, CONIN$, CONOUT$, CLOCK$, and COM or LPT with a digit
// from 0 to 9 or a superscript 1, 2 or 3, with any extension (and the spaces
// Windows drops before it).
bool isDevice(std::string_view folded) {
  std::string_view stem = folded.substr(0, folded.find('.'));
  while (stem.ends_with(' ')) stem.remove_suffix(1);
  if (isOneOf(stem, kDevices)) return true;
  if (!stem.starts_with("com") && !stem.starts_with("lpt")) return false;
  const std::string_view number = stem.substr(3);
  return (number.size() == 1 && isDigit(number[0])) || number == "\xC2\xB9" || number == "\xC2\xB2" ||
         number == "\xC2\xB3";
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

constexpr std::string_view kNotATranslation =
    "only translation files are written (see FORMATS in vexlat(1))";

bool isCode(std::string_view extension) {
  for (std::string_view code : formats::kCodeExtensions) {
    if (extension == code) return true;
  }
  return false;
}

bool isTranslationFormat(std::string_view extension) {
  for (const formats::Row& row : formats::kTranslationExtensions) {
    if (extension == row.name) return true;
  }
  return false;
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

constexpr std::string_view kClimbs = "its path holds a \".\" or \"..\" element, and a pull never climbs";

// Whether `value` from the service holds a "." or ".." element of its own.
bool climbsAnywhere(std::string_view value) {
  for (const PathElement& e : SplitPath(value)) {
    if (climbs(e.name)) return true;
  }
  return false;
}

// Why an element of a folder the user chose is refused, or nothing.
std::optional<std::string_view> badUserName(std::string_view element) {
  if (isOneOf(fold(element), kVersionControl)) return "its path leads into version-control data";
  return std::nullopt;
}

// Why an element that holds a byte from the service is refused, or nothing;
// `last` when it names the file itself.
std::optional<std::string_view> badName(std::string_view element, bool last) {
  const std::string folded = fold(element);
  if (isOneOf(folded, kVersionControl)) return "its path leads into version-control data";
  if (folded == "vexlat.json") return "it would replace the configuration file vexlat.json";
  if (folded.starts_with('.')) return "it names a hidden file or folder";
  if (element.ends_with('.') || element.ends_with(' ')) return "a name in its path ends in a dot or a space";
  if (isDevice(folded)) return "a name in its path is a device on Windows";
  if (isShortName(folded)) return "a name in its path has the shape of a Windows short name";
  if (matchesAny(formats::kToolFiles, folded)) {
    return "it names a file that build tools, package managers, shells, CI or editors run or obey";
  }
  if (matchesAny(formats::kCodeFolders, folded)) return kNotATranslation;
  if (!last) return std::nullopt;
  const auto dot = folded.rfind('.');
  const std::string_view extension = dot == std::string::npos ? "" : std::string_view(folded).substr(dot + 1);
  if (!isTranslationFormat(extension)) return kNotATranslation;
  if (isCode(extension) && matchesAny(formats::kCodeNames, folded)) return kNotATranslation;
  return std::nullopt;
}

}  // namespace

Result<PullPlace> GuardPullTarget(std::string_view translationsPath, const domain::Platform& layout,
                                  const domain::Language& language, std::string_view filename) {
  const auto refuse = [filename](std::string_view why) {
    return Fail("Refusing to write the file " + domain::Quoted(filename) + ": " + std::string(why));
  };
  // A NUL would cut the path short where the system reads it.
  if (translationsPath.find('\0') != std::string_view::npos) return refuse("its path holds a NUL byte");
  const std::string userPath = UserPath(translationsPath);
  PullPlace place{ContainingFolder(userPath), {}, {}};
  const std::string_view tail = std::string_view(userPath).substr(place.containingFolder.size());
  const std::string supplied = FolderPart(layout, language) + std::string(filename);

  if (auto why = badCharacter(supplied)) return refuse(*why);
  if (filename.starts_with('/') || supplied.starts_with('/')) return refuse("it names a rooted path");
  if (filename.empty() || filename.ends_with('/')) return refuse("it names no file");
  if (climbsAnywhere(filename) || climbsAnywhere(language.Code)) return refuse(kClimbs);

  for (const PathElement& e : SplitPath(place.containingFolder)) {
    if (auto why = badUserName(e.name)) return refuse(*why);
  }
  // The service's part begins with no "/", so every element of the joined path
  // holds a byte of it: the first one runs on from the user's last name.
  const std::string below = std::string(tail) + supplied;
  const std::vector<PathElement> elements = SplitPath(below);
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const std::string_view name = elements[i].name;
    if (name.empty()) continue;  // "a//b" is "a/b"
    if (climbs(name)) return refuse(kClimbs);
    if (auto why = badName(name, i + 1 == elements.size())) return refuse(*why);
    place.elements.emplace_back(name);
  }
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
  for (const PathElement& e : SplitPath(defaultPath)) {
    if (e.name.empty()) continue;
    if (climbs(e.name)) return refuse(kClimbs);
    if (auto why = badName(e.name, false)) return refuse(*why);
  }
  return {};
}

}  // namespace vexlat::service
