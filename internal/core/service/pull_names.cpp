/*
 * Folds names, splits them into words and tests their shape, without keeping any state between
 * calls. Fold is the base: Words passes each piece through it, while Matches and IsDevice compare
 * plain bytes and so need a name that was folded beforehand. IsShortName, HasOnlyNameCharacters
 * and IsLanguageCode fold nothing themselves.
 */
#include "internal/core/service/pull_names.hpp"

#include <utf8proc.h>

#include <array>

#include "internal/sys/utf8.hpp"

namespace vexlat::service {

namespace {

// Windows opens a device for these, whatever the extension.
constexpr std::array<std::string_view, 7> kDevices = {"con", "nul", "aux", "prn", "conin$", "conout$", "clock$"};

// Code points that HFS+ ignores in names.
bool ignoredByHfs(utf8proc_int32_t c) {
  return (c >= 0x200C && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x206A && c <= 0x206F) ||
         c == 0xFEFF;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isJoiner(char c) { return c == '-' || c == '_' || c == '.' || c == '+' || c == '@'; }

// A run of 1 to 8 characters from `accepted`, from `at`; its end, or `at` when there is none.
template <class Accepted>
std::size_t subtagEnd(std::string_view code, std::size_t at, Accepted accepted) {
  // The scan may take a ninth character, so that a run that is too long shows: nine letters give a
  // length of 9 and return `at`, as an empty run does.
  std::size_t end = at;
  while (end < code.size() && end - at < 9 && accepted(code[end])) ++end;
  return end - at >= 1 && end - at <= 8 ? end : at;
}

}  // namespace

std::string Fold(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const sys::Utf8Char c = sys::DecodeUtf8(name, i);
    // Only one byte is copied, so decoding starts afresh at the next one and the loop still moves
    // on.
    if (c.length == 0) {
      out.push_back(name[i++]);
      continue;
    }
    i += c.length;
    if (ignoredByHfs(c.codePoint)) continue;
    // One code point can fold to several ("ß" to "ss"). utf8proc returns a negative count on an
    // error and may return one larger than the buffer, so the loop checks both bounds.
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

bool Matches(std::string_view pattern, std::string_view name) {
  // Only the last "*" is remembered; on a mismatch it swallows one more byte and matching resumes
  // after it. With "*.po" and "a.po.po", the pattern runs out at byte 4, so the star retries from
  // 2 and succeeds from 4.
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

bool IsDevice(std::string_view folded) {
  std::string_view stem = folded.substr(0, folded.find('.'));
  while (stem.ends_with(' ')) stem.remove_suffix(1);
  for (std::string_view device : kDevices) {
    if (stem == device) return true;
  }
  // Past this test the stem has at least three bytes, which `substr(3)` needs. "com" alone leaves
  // an empty number and is no device.
  if (!stem.starts_with("com") && !stem.starts_with("lpt")) return false;
  const std::string_view number = stem.substr(3);
  // The superscripts are two bytes each in UTF-8, and case folding does not turn them into digits.
  return (number.size() == 1 && isDigit(number[0])) || number == "\xC2\xB9" || number == "\xC2\xB2" ||
         number == "\xC2\xB3";
}

bool IsShortName(std::string_view name) {
  const auto dot = name.find('.');
  const std::string_view stem = name.substr(0, dot);
  if (dot != std::string_view::npos) {
    const std::string_view extension = name.substr(dot + 1);
    if (extension.empty() || extension.size() > 3 || extension.find('.') != std::string_view::npos) return false;
  }
  const auto tilde = stem.rfind('~');
  // `tilde` is also the count of bytes before it: "PROGRA~1" has 6 and passes, "~1" has 0 and does
  // not.
  if (tilde == std::string_view::npos || tilde == 0 || tilde > 6) return false;
  const std::string_view digits = stem.substr(tilde + 1);
  if (digits.empty()) return false;
  for (char c : digits) {
    if (!isDigit(c)) return false;
  }
  return true;
}

bool HasOnlyNameCharacters(std::string_view name) {
  if (name.starts_with(' ') || name.ends_with(' ')) return false;
  for (std::size_t i = 0; i < name.size();) {
    const sys::Utf8Char c = sys::DecodeUtf8(name, i);
    if (c.length == 0) return false;
    i += c.length;
    if (c.codePoint < 0x80) {
      const char ascii = static_cast<char>(c.codePoint);
      if (!isAsciiLetter(ascii) && !isDigit(ascii) && !isJoiner(ascii) && ascii != ' ') return false;
      continue;
    }
    const auto category = utf8proc_category(c.codePoint);
    // The range tests rely on utf8proc numbering its letter categories in a row, and its mark
    // categories likewise.
    const bool letter = category >= UTF8PROC_CATEGORY_LU && category <= UTF8PROC_CATEGORY_LO;
    const bool mark = category >= UTF8PROC_CATEGORY_MN && category <= UTF8PROC_CATEGORY_ME;
    if (!letter && !mark && category != UTF8PROC_CATEGORY_ND) return false;
  }
  return true;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  // Empty pieces are dropped, so "a--b" gives two words. Folding waits until the cut because it
  // would erase the case change that marks a boundary: "ptBR" gives "pt" and "br".
  const auto cut = [&](std::size_t end) {
    if (end > start) words.push_back(Fold(text.substr(start, end - start)));
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isJoiner(text[i]) || text[i] == ' ') {
      cut(i);
      start = i + 1;
    } else if (i > start && isUpper(text[i]) && isLower(text[i - 1])) {
      cut(i);
      start = i;
    }
  }
  cut(text.size());
  return words;
}

bool IsLanguageCode(std::string_view code) {
  std::size_t at = subtagEnd(code, 0, isAsciiLetter);
  if (at == 0) return false;
  while (at < code.size()) {
    if (!isJoiner(code[at])) return false;
    // A joiner with nothing valid after it returns its own start, so "en-" and "en--US" are
    // refused.
    const std::size_t end = subtagEnd(code, at + 1, [](char c) { return isAsciiLetter(c) || isDigit(c); });
    if (end == at + 1) return false;
    at = end;
  }
  return true;
}

}  // namespace vexlat::service
