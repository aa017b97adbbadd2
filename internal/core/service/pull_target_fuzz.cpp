// The pull's guard, given what the service and the configuration may hold: the
// file's name, the language code, the translations path and the platform's
// layout fields. Whatever it accepts must lie strictly inside the language
// folder, hold none of the refused characters or names in what the service
// supplied, and be the place that will be written: the containing folder as
// written and the target cleaned below it. Whatever meets all of that must be
// accepted. The model here is written apart from the code under test: its own
// element walk, std::filesystem's cleaning as a cross-check, a strict UTF-8
// decoder, and utf8proc's whole-string folding.
//
// Input: one byte of flags, then translations path, prefix, separator, suffix
// and code, each ended by "\n", then the file name (the rest, any bytes).
#include <utf8proc.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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

std::vector<Piece> cleaned(const std::vector<Piece>& raw) {
  std::vector<Piece> out;
  for (const Piece& p : raw) {
    if (p.name == ".") continue;
    if (p.name == ".." && !out.empty() && out.back().name != "..") out.pop_back();
    else out.push_back(p);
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

const std::set<std::string> kObeyed = {
    "makefile", "gnumakefile", "cmakelists.txt", "package.json", "build.gradle", "build.gradle.kts",
    "settings.gradle", "settings.gradle.kts", "gradle.properties", "gradle-wrapper.properties", "gradlew",
    "gradlew.bat", "local.properties", "pom.xml", "build.xml", "androidmanifest.xml", "podfile", "gemfile",
    "rakefile", "cargo.toml", "build.rs", "composer.json", "setup.py", "setup.cfg", "pyproject.toml", "go.mod",
    "dockerfile", "jenkinsfile", "justfile", "tsconfig.json"};

bool allDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "con", "nul", "aux", "prn", "com1".."lpt9", then spaces, then "." and anything.
bool deviceShaped(std::string_view f) {
  std::size_t n = 0;
  for (std::string_view d : {"con", "nul", "aux", "prn"}) {
    if (f.substr(0, 3) == d) n = 3;
  }
  if ((f.substr(0, 3) == "com" || f.substr(0, 3) == "lpt") && f.size() > 3 && f[3] >= '1' && f[3] <= '9') n = 4;
  if (n == 0) return false;
  while (n < f.size() && f[n] == ' ') ++n;
  return n == f.size() || f[n] == '.';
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

bool refusedName(const std::string& name, bool service, bool serviceFirst) {
  const std::string f = folded(name);
  if (f == ".git" || f == ".hg" || f == ".svn" || f == ".bzr") return true;
  if (!service) return false;
  const std::size_t dot = f.rfind('.');
  static const std::set<std::string> extensions = {"sh", "bash", "zsh", "fish", "ps1", "psm1", "bat",
                                                   "cmd", "com", "exe", "dll", "so", "dylib", "jar",
                                                   "class", "gradle", "kts", "mk", "cmake", "py", "pl"};
  const bool obeyedExtension = dot != std::string::npos && dot > 0 && extensions.contains(f.substr(dot + 1));
  return f == "vexlat.json" || (serviceFirst && !f.empty() && f[0] == '.') || name.back() == '.' ||
         name.back() == ' ' || deviceShaped(f) || shortNameShaped(f) || kObeyed.contains(f) || obeyedExtension;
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
  const std::size_t lastSlash = translationsPath.rfind('/');
  const std::string containing(lastSlash == std::string_view::npos ? "" : translationsPath.substr(0, lastSlash + 1));
  const std::string tail(translationsPath.substr(containing.size()));
  std::string folder;
  if (layout.HasLangDir) {
    folder = layout.LangCodeAsPrefix ? language.Code + layout.LangDirSeparator + layout.LangDirSuffix
             : language.Main         ? layout.LangDirPrefix
                                     : layout.LangDirPrefix + layout.LangDirSeparator + language.Code;
    folder += '/';
  }
  const std::string supplied = folder + std::string(filename);
  const std::string below = tail + supplied;
  const auto fromService = [&](const Piece& p) { return p.at + p.name.size() > tail.size(); };

  bool sound = translationsPath.find('\0') == std::string_view::npos;
  for (char c : supplied) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || c == '\\' || c == ':') sound = false;
  }
  if (filename.starts_with('/') || (containing.empty() && below.starts_with('/'))) sound = false;

  const std::vector<Piece> raw = pieces(below);
  const std::vector<Piece> target = cleaned(raw);
  const std::vector<Piece> languageFolder = cleaned(pieces(std::string_view(below).substr(0, folder.empty() ? 0 : tail.size() + folder.size())));
  if (target.empty() || target.front().name == ".." ||
      (!languageFolder.empty() && languageFolder.front().name == "..")) {
    sound = false;
  }
  for (const Piece& p : pieces(std::string_view(below).substr(0, tail.size() + folder.size()))) {
    if (p.name == ".." && fromService(p)) sound = false;
  }
  if (target.size() <= languageFolder.size()) sound = false;
  for (std::size_t i = 0; sound && i < languageFolder.size(); ++i) {
    if (target[i].name != languageFolder[i].name) sound = false;
  }
  if (!target.empty() && !fromService(target.back())) sound = false;
  for (const Piece& p : pieces(containing)) {
    if (refusedName(p.name, false, false)) sound = false;
  }
  std::string relative;
  std::vector<std::string> names;
  for (const Piece& p : target) {
    if (refusedName(p.name, fromService(p), p.at >= tail.size())) sound = false;
    relative += (relative.empty() ? "" : "/") + p.name;
    names.push_back(p.name);
  }
  // std::filesystem cleans alike wherever nothing climbs out.
  if (sound && normalNames(std::string_view(below).substr(below.find_first_not_of('/'))) != names) __builtin_trap();

  if (place.has_value() != sound) __builtin_trap();
  if (!place) {
    if (place.error().text.find("Refusing to write the file \"") != 0) __builtin_trap();
    return 0;
  }
  if (place->containingFolder != containing || place->relativePath != relative) __builtin_trap();
  // Guarding the written place again, as a flat name below it, gives the same place.
  if (tail.empty()) {
    const auto again = vexlat::service::GuardPullTarget(containing, vexlat::domain::Platform{}, language, relative);
    if (!again || again->containingFolder != containing || again->relativePath != relative) __builtin_trap();
  }
  return 0;
}
