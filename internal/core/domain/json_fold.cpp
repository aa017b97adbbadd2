#include "internal/core/domain/json_fold.hpp"

#include <utf8proc.h>

#include "internal/sys/utf8.hpp"

namespace vexlat::domain {
namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Simple (one-to-one) case folding of one code point: full foldings that
// expand to several code points leave the code point as it is.
utf8proc_int32_t simpleFold(utf8proc_int32_t cp) {
  utf8proc_int32_t out[4];
  int last = 0;
  auto n = utf8proc_decompose_char(cp, out, 4, UTF8PROC_CASEFOLD, &last);
  return n == 1 ? out[0] : cp;
}

}  // namespace

bool KeyMatches(std::string_view key, std::string_view name) {
  size_t k = 0;
  for (char want : name) {
    if (k >= key.size()) return false;
    auto byte = static_cast<unsigned char>(key[k]);
    if (byte < 0x80) {
      if (lowerAscii(key[k]) != lowerAscii(want)) return false;
      ++k;
      continue;
    }
    const sys::Utf8Char c = sys::DecodeUtf8(key, k);
    if (c.length == 0) return false;
    if (simpleFold(c.codePoint) != lowerAscii(want)) return false;
    k += c.length;
  }
  return k == key.size();
}

}  // namespace vexlat::domain
