// The pull's guard, given what the service and the configuration may hold: the
// file's name, the language code, the translations path and the platform's
// layout fields. Whatever it accepts must have a language code's shape and a
// layout whose fields in use are one name each (the separator one of five),
// lie strictly inside the language folder, hold no "." or ".." from the
// service, end in a translation format, hold none of the refused characters or
// names in any element that holds a byte of the service's (the tool files where
// their tools read them: anywhere, the working folder, a config folder, a
// classpath root), lie in Android's values folders below res/, for the formats
// that are code be no test, no name or folder that frameworks load and name its
// language, and be the place that will be written: the containing folder as
// written ("\\" as "/") and the elements below it. Whatever meets all of that
// must be accepted. The model here is written apart from the code under test:
// its own element walk, path resolution, word splitting and pattern matching,
// std::filesystem's cleaning as a cross-check, a strict UTF-8 decoder, and
// utf8proc's whole-string folding and categories; it shares only the tables of
// names (pull_formats.hpp).
//
// Input: one byte of flags, then translations path, prefix, separator, suffix
// and code, each ended by "\n", then the file name (the rest, any bytes).
#include <utf8proc.h>

#include <algorithm>
#include <cctype>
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

// Letters, marks, decimal digits, ".", "_", "-", "+", "@", and spaces with
// something on both sides.
bool nameCharacters(std::string_view name) {
  const std::vector<char32_t> points = codePoints(name);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const char32_t c = points[i];
    if (c >= 0x110000) return false;
    if (c == ' ') {
      if (i == 0 || i + 1 == points.size()) return false;
      continue;
    }
    if (c < 0x80) {
      if (std::isalnum(static_cast<int>(c)) == 0 && std::string_view("._-+@").find(static_cast<char>(c)) ==
                                                        std::string_view::npos) {
        return false;
      }
      continue;
    }
    const auto category = utf8proc_category(static_cast<utf8proc_int32_t>(c));
    const bool allowed = category == UTF8PROC_CATEGORY_LU || category == UTF8PROC_CATEGORY_LL ||
                         category == UTF8PROC_CATEGORY_LT || category == UTF8PROC_CATEGORY_LM ||
                         category == UTF8PROC_CATEGORY_LO || category == UTF8PROC_CATEGORY_MN ||
                         category == UTF8PROC_CATEGORY_MC || category == UTF8PROC_CATEGORY_ME ||
                         category == UTF8PROC_CATEGORY_ND;
    if (!allowed) return false;
  }
  return true;
}

// A language code, by a small state machine: letters (1 to 8), then any
// number of (joiner, 1 to 8 letters or digits).
bool codeShaped(std::string_view code) {
  std::size_t run = 0;
  bool first = true;
  for (char c : code) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (std::string_view("-_+@.").find(c) != std::string_view::npos) {
      if (run == 0) return false;
      run = 0;
      first = false;
    } else if (letter || (digit && !first)) {
      if (++run > 8) return false;
    } else {
      return false;
    }
  }
  return run > 0;
}

// Words split at the joiners and spaces and where a lower-case ASCII letter
// meets an upper-case one, each folded.
std::vector<std::string> wordsOf(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  char before = 0;
  for (char c : text) {
    if (std::string_view("-_.+@ ").find(c) != std::string_view::npos) {
      if (!word.empty()) words.push_back(folded(word));
      word.clear();
      before = 0;
      continue;
    }
    if (c >= 'A' && c <= 'Z' && before >= 'a' && before <= 'z' && !word.empty()) {
      words.push_back(folded(word));
      word.clear();
    }
    word.push_back(c);
    before = c;
  }
  if (!word.empty()) words.push_back(folded(word));
  return words;
}

// The folded names of the path from the working folder (or the root), the
// user's with "." dropped and ".." taken back where it can be.
struct Resolved {
  std::vector<std::string> names;
  bool fromWorkingFolder = true;
};

// Whether the tool files' table refuses the name at `index` of `path`.
bool toolFileThere(const Resolved& path, std::size_t index) {
  const std::string& f = path.names[index];
  const auto parentIs = [&](std::size_t back, std::string_view name) {
    return index >= back && path.names[index - back] == name;
  };
  for (const auto& row : vexlat::service::formats::kToolFiles) {
    if (!globMatch(row.name, f)) continue;
    unsigned where = vexlat::service::formats::kAnywhere;
    if (path.fromWorkingFolder && index == 0) where |= vexlat::service::formats::kWorkingFolder;
    if (parentIs(1, "config")) where |= vexlat::service::formats::kConfigRoot;
    if (parentIs(1, "resources") && (parentIs(2, "main") || parentIs(2, "test")) && parentIs(3, "src")) {
      where |= vexlat::service::formats::kClasspathRoot;
    }
    if ((row.scope & where) != 0) return true;
  }
  return false;
}

// Whether an element that holds a byte of the service's is refused; `last`
// when it names the file.
bool refusedName(const std::string& name, const Resolved& path, std::size_t index, bool last) {
  const std::string f = folded(name);
  if (versionControl(f) || f == "vexlat.json" || f.starts_with('.') || name.back() == '.' || name.back() == ' ' ||
      deviceShaped(f) || shortNameShaped(f) || toolFileThere(path, index) ||
      listed(vexlat::service::formats::kCodeFolders, f) || !nameCharacters(name)) {
    return true;
  }
  if (!last) return false;
  const std::size_t dot = f.rfind('.');
  const std::string extension = dot == std::string::npos ? "" : f.substr(dot + 1);
  bool translation = false;
  for (const auto& row : vexlat::service::formats::kTranslationExtensions) translation |= row.name == extension;
  return !translation;
}

bool isCodeExtension(std::string_view f) {
  const std::size_t dot = f.rfind('.');
  const std::string_view extension = dot == std::string_view::npos ? "" : f.substr(dot + 1);
  for (std::string_view c : vexlat::service::formats::kCodeExtensions) {
    if (c == extension) return true;
  }
  return false;
}

// Whether `run` ("lib/tasks") stands as consecutive names among `folders`.
bool runIn(const std::vector<std::string>& folders, std::string_view run) {
  std::vector<std::string> wanted;
  for (const Piece& p : pieces(run)) wanted.push_back(p.name);
  for (std::size_t at = 0; at + wanted.size() <= folders.size(); ++at) {
    bool all = true;
    for (std::size_t k = 0; k < wanted.size() && all; ++k) all = folders[at + k] == wanted[k];
    if (all) return true;
  }
  return false;
}

// What a file in a code format must also meet.
bool codeFileSound(std::string_view filename, const Resolved& path, const std::vector<std::string>& codeWords,
                   const std::vector<std::string>& folderPartNames) {
  if (filename.find('/') != std::string_view::npos) return false;
  const std::vector<std::string> folders(path.names.begin(), path.names.end() - 1);
  const std::string_view stem = filename.substr(0, filename.rfind('.'));
  const std::vector<std::string> words = wordsOf(stem);
  for (const auto& row : vexlat::service::formats::kTestWords) {
    bool isCode = false;
    for (const std::string& w : codeWords) isCode |= row.language && w == row.word;
    if (isCode || words.empty()) continue;
    if (words.back() == row.word || (row.first && words.front() == row.word)) return false;
  }
  for (const auto& row : vexlat::service::formats::kCodeNames) {
    if (!globMatch(row.name, path.names.back())) continue;
    if (row.under.empty() || std::find(folders.begin(), folders.end(), row.under) != folders.end()) return false;
  }
  for (const auto& row : vexlat::service::formats::kCodeFolderRuns) {
    if (runIn(folders, row.name)) return false;
  }
  for (std::size_t at = 0; !codeWords.empty() && at + codeWords.size() <= words.size(); ++at) {
    if (std::equal(codeWords.begin(), codeWords.end(), words.begin() + static_cast<std::ptrdiff_t>(at))) return true;
  }
  for (const std::string& name : folderPartNames) {
    if (wordsOf(name) == codeWords) return true;
  }
  return false;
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

  bool sound = translationsPath.find('\0') == std::string_view::npos && codeShaped(language.Code);
  if (layout.HasLangDir) {
    const auto oneName = [](const std::string& field) {
      return field.empty() || (field != "." && field != ".." && nameCharacters(field));
    };
    const std::string& separator = layout.LangDirSeparator;
    if ((layout.LangCodeAsPrefix || !language.Main) && !separator.empty() && separator != "-" && separator != "_" &&
        separator != "." && separator != "/") {
      sound = false;
    }
    if (!oneName(layout.LangCodeAsPrefix ? layout.LangDirSuffix : layout.LangDirPrefix)) sound = false;
  }
  for (char c : supplied) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || c == '\\' || c == ':') sound = false;
  }
  if (filename.starts_with('/') || supplied.starts_with('/') || filename.empty() || filename.ends_with('/')) {
    sound = false;
  }
  if (anyClimbing(filename) || anyClimbing(language.Code) || anyClimbing(below)) sound = false;
  Resolved path;
  path.fromWorkingFolder = !containing.starts_with('/') && containing.find(':') == std::string::npos;
  for (const Piece& p : pieces(containing)) {
    if (versionControl(folded(p.name))) sound = false;
    if (p.name == ".") continue;
    if (p.name == ".." && !path.names.empty() && path.names.back() != "..") {
      path.names.pop_back();
    } else {
      path.names.push_back(folded(p.name));
    }
  }
  const std::size_t firstBelow = path.names.size();
  const std::vector<Piece> target = pieces(below);
  for (const Piece& p : target) path.names.push_back(folded(p.name));
  std::string relative;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < target.size(); ++i) {
    if (refusedName(target[i].name, path, firstBelow + i, i + 1 == target.size())) sound = false;
    relative += (relative.empty() ? "" : "/") + target[i].name;
    names.push_back(target[i].name);
  }
  // Below res/, Android's values folders only.
  if (firstBelow > 0 && path.names[firstBelow - 1] == "res" && firstBelow < path.names.size()) {
    const std::string& first = path.names[firstBelow];
    if (first != "values" && first.rfind("values-", 0) != 0) sound = false;
  }
  if (sound && !target.empty() && isCodeExtension(path.names.back())) {
    std::vector<std::string> folderPartNames;
    for (const Piece& p : pieces(folder)) folderPartNames.push_back(p.name);
    if (!codeFileSound(filename, path, wordsOf(language.Code), folderPartNames)) sound = false;
  }

  if (place.has_value() != sound) __builtin_trap();
  if (!place) {
    const std::string& text = place.error().text;
    if (text.rfind("Refusing to write the file \"", 0) != 0 && text.rfind("Refusing the ", 0) != 0) __builtin_trap();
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
  // Guarding the written place again, as a flat name below it, gives the same
  // place (a file in a code format keeps to its folder, so it is left out).
  if (tail.empty() && !isCodeExtension(path.names.back())) {
    const auto again = vexlat::service::GuardPullTarget(containing, vexlat::domain::Platform{}, language, relative);
    if (!again || again->containingFolder != containing || again->relativePath != relative) __builtin_trap();
  }
  // The place's folders below the working folder, offered as a platform's
  // default path, are offered when the last is a translations folder and no
  // run of them is loaded as code. (Only when they hold no byte of the user's,
  // which the service's rules do not bind.)
  const std::size_t lastFolder = relative.rfind('/');
  if (containing.empty() && lastFolder != std::string::npos) {
    const std::vector<std::string> folders(path.names.begin(), path.names.end() - 1);
    bool translations = false;
    for (const auto& row : vexlat::service::formats::kTranslationFolders) translations |= row.name == folders.back();
    bool loaded = false;
    for (const auto& row : vexlat::service::formats::kCodeFolderRuns) loaded |= runIn(folders, row.name);
    const bool offered = vexlat::service::GuardDefaultPath(relative.substr(0, lastFolder + 1)).has_value();
    if (offered != (translations && !loaded)) __builtin_trap();
  }
  return 0;
}
