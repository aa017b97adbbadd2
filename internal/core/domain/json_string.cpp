#include "internal/core/domain/json_string.hpp"

#include <cstring>

#include "internal/sys/utf8.hpp"

namespace vexlat::domain {
namespace {

// Bytes checked at once when passing a run of plain bytes.
constexpr size_t kBlock = 32;

// A byte that stands for itself in a body: printable ASCII but the quote and the backslash.
bool plain(unsigned char b) { return b >= 0x20 && b < 0x80 && b != '"' && b != '\\'; }

// True when every byte of the block is plain; one pass without early exit so it vectorises.
bool plainBlock(const char* block) {
  unsigned stop = 0;
  for (size_t i = 0; i < kBlock; ++i) stop |= static_cast<unsigned>(!plain(static_cast<unsigned char>(block[i])));
  return stop == 0;
}

// The byte a two-byte escape stands for, or 0 when the library refuses it.
char shortEscape(char c) {
  switch (c) {
    case '"': return '"';
    case '\\': return '\\';
    case '/': return '/';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return 0;
  }
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of a decoded escape's code point, measured by writing them aside.
size_t utf8Size(long cp) {
  char bytes[4];
  return sys::EncodeUtf8(static_cast<std::int32_t>(cp), bytes);
}

// The code point of the \u escape at `at` (a surrogate pair whole) and its length in the body.
struct Escaped {
  long cp = -1;
  size_t length = 0;
};
Escaped unicodeAt(std::string_view body, size_t at) {
  const long v = UnicodeEscapeAt(body, at);
  if (IsHighSurrogate(v)) {
    const long low = UnicodeEscapeAt(body, at + 6);
    if (!IsLowSurrogate(low)) return {};
    return {0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00), 12};
  }
  if (v < 0 || IsLowSurrogate(v)) return {};
  return {v, 6};
}

}  // namespace

long UnicodeEscapeAt(std::string_view text, size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  long value = 0;
  for (size_t i = at + 2; i < at + 6; ++i) {
    int digit = hexDigit(text[i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

bool IsHighSurrogate(long v) { return v >= 0xD800 && v <= 0xDBFF; }
bool IsLowSurrogate(long v) { return v >= 0xDC00 && v <= 0xDFFF; }

std::optional<PlainBody> MeasureBody(std::string_view text, size_t at) {
  PlainBody body{at, 0};
  size_t& end = body.end;
  while (true) {
    const size_t run = end;
    while (end + kBlock <= text.size() && plainBlock(text.data() + end)) end += kBlock;
    while (end < text.size() && plain(static_cast<unsigned char>(text[end]))) ++end;
    body.size += end - run;
    if (end >= text.size()) return std::nullopt;
    const auto byte = static_cast<unsigned char>(text[end]);
    if (byte == '"') return body;
    size_t length = 0;
    size_t size = 0;
    if (byte >= 0x80) {
      length = size = sys::DecodeUtf8(text, end).length;
    } else if (byte == '\\' && end + 1 < text.size() && text[end + 1] == 'u') {
      const Escaped e = unicodeAt(text, end);
      length = e.length;
      size = length == 0 ? 0 : utf8Size(e.cp);
    } else if (byte == '\\' && end + 1 < text.size() && shortEscape(text[end + 1]) != 0) {
      length = 2;
      size = 1;
    }
    if (length == 0) return std::nullopt;
    end += length;
    body.size += size;
  }
}

void DecodeBody(std::string_view body, char* out) {
  size_t at = 0;
  while (at < body.size()) {
    const void* slash = std::memchr(body.data() + at, '\\', body.size() - at);
    const size_t run = slash == nullptr ? body.size() - at
                                        : static_cast<size_t>(static_cast<const char*>(slash) - (body.data() + at));
    std::memmove(out, body.data() + at, run);
    out += run;
    at += run;
    if (at == body.size()) return;
    if (body[at + 1] == 'u') {
      const Escaped e = unicodeAt(body, at);
      out += sys::EncodeUtf8(static_cast<std::int32_t>(e.cp), out);
      at += e.length;
    } else {
      *out++ = shortEscape(body[at + 1]);
      at += 2;
    }
  }
}

}  // namespace vexlat::domain
