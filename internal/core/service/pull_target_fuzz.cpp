// The pull's guard, given what the service and the configuration may hold: the
// file's name, the language code, the translations path and the platform's
// layout fields. Whatever it accepts must lie strictly inside the language
// folder, hold no "." or ".." from the service, end in a translation format,
// hold none of the refused characters or names in any element that holds a
// byte of the service's, and be the place that will be written: the containing
// folder as written ("\\" as "/") and the elements below it. Whatever meets all
// of that must be accepted. The model here is written apart from the code under
// test: its own element walk and pattern matching, std::filesystem's cleaning
// as a cross-check, a strict UTF-8 decoder, and utf8proc's whole-string
// folding; it shares only the tables of names (pull_formats.hpp).
//
// Input: one byte of flags, then translations path, prefix, separator, suffix
// and code, each ended by "\n", then the file name (the rest, any bytes).
#include <utf8proc.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/service/pull_formats.hpp"
#include "internal/core/service/pull_guard.hpp"

namespace {

namespace fs = std::filesystem;

// One element below the containing folder and the offset in that text where it begins.
struct Piece {
  std::string name;
  std::size_t at;
};

std::vector<Piece> pieces(std::string_view text) {
  std::vector<Piece> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '/') {
      if (i > start) out.push_back({std::string(text.substr(start, i - start)), start});
      start = i + 1;
    }
  }
  return out;
}

// std::filesystem's view of the same cleaning, as names.
std::vector<std::string> normalNames(std::string_view relative) {
  std::vector<std::string> out;
  for (const fs::path& part : fs::path(relative).lexically_normal()) {
    const std::string name = part.string();
    if (!name.empty() && name != ".") out.push_back(name);
  }
  return out;
}

// Code points of `text`, strictly decoded; a byte that starts no valid
// sequence stands for itself, above the Unicode range.
std::vector<char32_t> codePoints(std::string_view text) {
  std::vector<char32_t> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (valid && (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) valid = false;
    if (!valid) {
      out.push_back(0x110000 + b);
      ++i;
      continue;
    }
    out.push_back(c);
    i += length;
  }
  return out;
}

bool ignoredByHfs(char32_t c) {
  return (c >= 0x200C && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x206A && c <= 0x206F) ||
         c == 0xFEFF;
}

// The name folded the way a case-insensitive file system may compare it.
std::string folded(std::string_view name) {
  std::string kept;  // valid UTF-8, the ignorables dropped
  std::string out;
  const auto flush = [&] {
    if (kept.empty()) return;
    utf8proc_uint8_t* mapped = nullptr;
    const auto n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(kept.data()),
                                static_cast<utf8proc_ssize_t>(kept.size()), &mapped, UTF8PROC_CASEFOLD);
    if (n < 0) __builtin_trap();
    out.append(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(n));
    std::free(mapped);
    kept.clear();
  };
  std::size_t at = 0;
  for (char32_t c : codePoints(name)) {
    if (c >= 0x110000) {
      flush();
      out.push_back(static_cast<char>(c - 0x110000));
      ++at;
      continue;
    }
    const std::size_t length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    if (!ignoredByHfs(c)) kept.append(name.substr(at, length));
    at += length;
  }
  flush();
  return out;
}

bool allDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "*" matches any run, tried at every length.
bool globMatch(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    for (std::size_t skip = 0; skip <= name.size(); ++skip) {
      if (globMatch(pattern.substr(1), name.substr(skip))) return true;
    }
    return false;
  }
  return !name.empty() && pattern[0] == name[0] && globMatch(pattern.substr(1), name.substr(1));
}

template <class Rows>
bool listed(const Rows& rows, std::string_view f) {
  for (const auto& row : rows) {
    if (globMatch(row.name, f)) return true;
  }
  return false;
}

// "con", "nul", "aux", "prn", "conin$", "conout$", "clock$", "com" or "lpt"
// and one of 0-9 or a superscript 1-3, then spaces, then "." and anything.
bool deviceShaped(std::string_view f) {
  std::size_t n = 0;
  for (std::string_view d : {"con", "nul", "aux", "prn", "conin$", "conout$", "clock$"}) {
    if (f.substr(0, d.size()) == d) n = std::max(n, d.size());
  }
  if (f.substr(0, 3) == "com" || f.substr(0, 3) == "lpt") {
    if (f.size() > 3 && f[3] >= '0' && f[3] <= '9') n = 4;
    for (std::string_view superscript : {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"}) {
      if (f.substr(3, 2) == superscript) n = 5;
    }
  }
  if (n == 0) return false;
  std::size_t end = n;
  while (end < f.size() && f[end] == ' ') ++end;
  return end == f.size() || f[end] == '.';
}

// One to six bytes other than ".", "~", digits, then "." and one to three bytes other than ".".
bool shortNameShaped(std::string_view f) {
  const std::string_view stem = f.substr(0, f.find('.'));
  if (stem.size() < f.size()) {
    const std::string_view extension = f.substr(stem.size() + 1);
    if (extension.empty() || extension.size() > 3 || extension.find('.') != std::string_view::npos) return false;
  }
  for (std::size_t tilde = 1; tilde <= 6 && tilde < stem.size(); ++tilde) {
    if (stem[tilde] == '~' && allDigits(stem.substr(tilde + 1))) return true;
  }
  return false;
}

bool versionControl(const std::string& f) { return f == ".git" || f == ".hg" || f == ".svn" || f == ".bzr"; }

// Whether an element that holds a byte of the service's is refused; `last`
// when it names the file.
bool refusedName(const std::string& name, bool last) {
  const std::string f = folded(name);
  if (versionControl(f) || f == "vexlat.json" || f.starts_with('.') || name.back() == '.' || name.back() == ' ' ||
      deviceShaped(f) || shortNameShaped(f) || listed(vexlat::service::formats::kToolFiles, f) ||
      listed(vexlat::service::formats::kCodeFolders, f)) {
    return true;
  }
  if (!last) return false;
  const std::size_t dot = f.rfind('.');
  const std::string extension = dot == std::string::npos ? "" : f.substr(dot + 1);
  bool translation = false;
  for (const auto& row : vexlat::service::formats::kTranslationExtensions) translation |= row.name == extension;
  bool code = false;
  for (std::string_view c : vexlat::service::formats::kCodeExtensions) code |= c == extension;
  return !translation || (code && listed(vexlat::service::formats::kCodeNames, f));
}

bool anyClimbing(std::string_view text) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '/') {
      const std::string_view element = text.substr(start, i - start);
      if (element == "." || element == "..") return true;
      start = i + 1;
    }
  }
  return false;
}

std::string_view nextField(std::string_view& rest) {
  const auto end = rest.find('\n');
  const std::string_view field = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string_view translationsPath = nextField(rest);
  vexlat::domain::Platform layout;
  layout.HasLangDir = (flags & 1) != 0;
  layout.LangCodeAsPrefix = (flags & 2) != 0;
  layout.LangDirPrefix = nextField(rest);
  layout.LangDirSeparator = nextField(rest);
  layout.LangDirSuffix = nextField(rest);
  vexlat::domain::Language language;
  language.Code = nextField(rest);
  language.Main = (flags & 4) != 0;
  const std::string_view filename = rest;

  const auto place = vexlat::service::GuardPullTarget(translationsPath, layout, language, filename);

  // The model.
  std::string userPath(translationsPath);
  for (char& c : userPath) c = c == '\\' ? '/' : c;
  const std::size_t lastSlash = userPath.rfind('/');
  const std::string containing(lastSlash == std::string::npos ? "" : userPath.substr(0, lastSlash + 1));
  const std::string tail(userPath.substr(containing.size()));
  std::string folder;
  if (layout.HasLangDir) {
    folder = layout.LangCodeAsPrefix ? language.Code + layout.LangDirSeparator + layout.LangDirSuffix
             : language.Main         ? layout.LangDirPrefix
                                     : layout.LangDirPrefix + layout.LangDirSeparator + language.Code;
    folder += '/';
  }
  const std::string supplied = folder + std::string(filename);
  const std::string below = tail + supplied;

  bool sound = translationsPath.find('\0') == std::string_view::npos;
  for (char c : supplied) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || c == '\\' || c == ':') sound = false;
  }
  if (filename.starts_with('/') || supplied.starts_with('/') || filename.empty() || filename.ends_with('/')) sound = false;
  if (anyClimbing(filename) || anyClimbing(language.Code) || anyClimbing(below)) sound = false;
  for (const Piece& p : pieces(containing)) {
    if (versionControl(folded(p.name))) sound = false;
  }
  const std::vector<Piece> target = pieces(below);
  std::string relative;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < target.size(); ++i) {
    if (refusedName(target[i].name, i + 1 == target.size())) sound = false;
    relative += (relative.empty() ? "" : "/") + target[i].name;
    names.push_back(target[i].name);
  }

  if (place.has_value() != sound) __builtin_trap();
  if (!place) {
    if (place.error().text.find("Refusing to write the file \"") != 0) __builtin_trap();
    return 0;
  }
  if (place->containingFolder != containing || place->relativePath != relative || place->elements != names) {
    __builtin_trap();
  }
  // Strictly inside the language folder: the target's elements begin with the
  // folder's (the translations path and the folder part up to its last "/").
  const std::string languageFolder = below.substr(0, below.size() - filename.size());
  const std::string languageFolderText = languageFolder.substr(0, languageFolder.rfind('/') + 1);
  const std::vector<Piece> inside = pieces(languageFolderText);
  if (inside.size() >= target.size()) __builtin_trap();
  for (std::size_t i = 0; i < inside.size(); ++i) {
    if (inside[i].name != target[i].name) __builtin_trap();
  }
  // Every element holds a byte of the service's: the first runs on from the user's last name.
  if (target.empty() || target.front().at + target.front().name.size() <= tail.size()) __builtin_trap();
  // std::filesystem cleans alike: nothing to clean but repeated separators.
  if (normalNames(below) != names) __builtin_trap();
  // Guarding the written place again, as a flat name below it, gives the same place.
  if (tail.empty()) {
    const auto again = vexlat::service::GuardPullTarget(containing, vexlat::domain::Platform{}, language, relative);
    if (!again || again->containingFolder != containing || again->relativePath != relative) __builtin_trap();
  }
  // The place's folders, offered as a platform's default path, are offered.
  // (Only when they hold no byte of the user's, which the service's rules do not bind.)
  const std::size_t lastFolder = relative.rfind('/');
  if (tail.empty() && lastFolder != std::string::npos &&
      !vexlat::service::GuardDefaultPath(relative.substr(0, lastFolder + 1))) {
    __builtin_trap();
  }
  return 0;
}
