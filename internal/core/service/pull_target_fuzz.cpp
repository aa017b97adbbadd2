// The pull's path building and check, given what the service and the
// configuration may hold: the file's name, the language code, the translations
// path and the platform's layout fields. Every path it accepts must stay
// strictly inside the containing folder, name no version-control data and not
// the working folder's vexlat.json, and be the path that will be written: the
// raw target cleaned. Whatever meets all of that must be accepted. The checks
// here use std::filesystem and a strict UTF-8 decoder, not the code under test.
//
// Input: one byte of flags, then translations path, prefix, separator, suffix
// and code, each ended by "\n", then the file name (the rest, any bytes).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/service/pull_path.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kWorkingFolder = "/w/app";

struct Elements {
  bool absolute = false;
  std::vector<std::string> names;
};

// The path cleaned by the standard library, as elements.
Elements normalElements(std::string_view path) {
  const fs::path normal = fs::path(path).lexically_normal();
  Elements out;
  out.absolute = normal.is_absolute();
  for (const fs::path& part : normal) {
    const std::string name = part.string();
    // The root comes as "/", or as "//" when the path is only that.
    if (name.empty() || name == "." || name.find_first_not_of('/') == std::string::npos) continue;
    out.names.push_back(name);
  }
  return out;
}

std::string joinElements(const Elements& path) {
  std::string out = path.absolute ? "/" : "";
  for (std::size_t i = 0; i < path.names.size(); ++i) {
    if (i > 0) out += '/';
    out += path.names[i];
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

bool sameName(std::string_view name, std::string_view plain) {
  std::u32string folded;
  for (char32_t c : codePoints(name)) {
    if (ignoredByHfs(c)) continue;
    folded.push_back(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return folded == std::u32string(plain.begin(), plain.end());
}

bool versionControl(const Elements& path) {
  for (const std::string& name : path.names) {
    for (std::string_view vcs : {".git", ".hg", ".svn", ".bzr"}) {
      if (sameName(name, vcs)) return true;
    }
  }
  return false;
}

bool workingConf(const Elements& target) {
  if (target.names.empty() || !sameName(target.names.back(), "vexlat.json")) return false;
  const Elements full = target.absolute ? target : normalElements(std::string(kWorkingFolder) + "/" + joinElements(target));
  const Elements working = normalElements(kWorkingFolder);
  if (full.names.size() != working.names.size() + 1) return false;
  for (std::size_t i = 0; i < working.names.size(); ++i) {
    if (full.names[i] != working.names[i]) return false;
  }
  return true;
}

bool strictlyInside(const Elements& folder, const Elements& target) {
  if (folder.absolute != target.absolute || target.names.size() <= folder.names.size()) return false;
  for (std::size_t i = 0; i < target.names.size(); ++i) {
    if (i < folder.names.size() ? target.names[i] != folder.names[i] : target.names[i] == "..") return false;
  }
  return true;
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

  const std::string raw = vexlat::service::LanguageFolder(translationsPath, layout, language) + std::string(filename);
  const auto written = vexlat::service::TargetPath(translationsPath, layout, language, filename, kWorkingFolder);

  const Elements target = normalElements(raw);
  const bool sound = raw.find('\0') == std::string::npos &&
                     strictlyInside(normalElements(vexlat::service::ContainingFolder(translationsPath)), target) &&
                     !versionControl(target) && !workingConf(target);
  if (written.has_value() != sound) __builtin_trap();
  if (!written) {
    // The refusal names the file; a name with controls is shown escaped.
    if (written.error().text.find("Refusing to write the file \"") != 0) __builtin_trap();
    return 0;
  }
  if (*written != joinElements(target)) __builtin_trap();  // the cleaned target, nothing else
  // Checking the written path again gives the same path: nothing left to clean.
  const auto again = vexlat::service::CheckTarget(vexlat::service::ContainingFolder(translationsPath), *written,
                                                  filename, kWorkingFolder);
  if (!again || *again != *written) __builtin_trap();
  return 0;
}
