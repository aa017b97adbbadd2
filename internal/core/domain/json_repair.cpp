#include "internal/core/domain/json_repair.hpp"

#include <utf8proc.h>

#include <cstdint>

namespace vexlat::domain {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kReplacementEscape = "\\ufffd";

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of a \uXXXX escape starting at `at`, or -1 when there is none.
long escapeAt(std::string_view text, size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  long value = 0;
  for (size_t i = at + 2; i < at + 6; ++i) {
    int digit = hexDigit(text[i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// Bytes checked at once in a run of plain ASCII.
constexpr size_t kBlock = 32;

// True when the block is ASCII without a backslash, which the scan passes
// as is; one pass without early exit so it vectorises.
bool plainAsciiBlock(const char* block) {
  unsigned stop = 0;
  for (size_t i = 0; i < kBlock; ++i) {
    auto b = static_cast<unsigned char>(block[i]);
    stop |= static_cast<unsigned>(b >= 0x80) | static_cast<unsigned>(b == '\\');
  }
  return stop == 0;
}

bool isHigh(long v) { return v >= 0xD800 && v <= 0xDBFF; }
bool isLow(long v) { return v >= 0xDC00 && v <= 0xDFFF; }

// Length of the valid UTF-8 sequence at `at`, or 0 when the byte there starts none.
size_t validSequence(std::string_view text, size_t at) {
  utf8proc_int32_t cp = 0;
  auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at),
                            static_cast<utf8proc_ssize_t>(text.size() - at), &cp);
  return n > 0 ? static_cast<size_t>(n) : 0;
}

// Walks the text once; `emit` receives the kept spans and the replacements.
// Returns true when anything had to be replaced.
template <class Emit>
bool scan(std::string_view text, Emit&& emit) {
  bool replaced = false;
  size_t kept = 0;  // start of the span not yet emitted
  size_t i = 0;
  auto replace = [&](size_t length, std::string_view with) {
    emit(text.substr(kept, i - kept));
    emit(with);
    i += length;
    kept = i;
    replaced = true;
  };
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\\') {
      long v = escapeAt(text, i);
      if (v < 0) {
        i += 2;  // another escape (or a broken one the parser will report)
      } else if (isHigh(v) && isLow(escapeAt(text, i + 6))) {
        i += 12;
      } else if (isHigh(v) || isLow(v)) {
        replace(6, kReplacementEscape);
      } else {
        i += 6;
      }
    } else if (byte < 0x80) {
      ++i;
      // Long plain runs (a file's base64) go a block at a time; tried only at
      // every kBlock-th byte, so mixed text pays little for it.
      if (i % kBlock == 0) {
        while (i + kBlock <= text.size() && plainAsciiBlock(text.data() + i)) i += kBlock;
      }
    } else if (size_t n = validSequence(text, i); n > 0) {
      i += n;
    } else {
      replace(1, kReplacement);
    }
  }
  if (i > text.size()) i = text.size();
  emit(text.substr(kept, i - kept));
  return replaced;
}

}  // namespace

bool NeedsRepair(std::string_view text) {
  return scan(text, [](std::string_view) {});
}

std::string Repair(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  scan(text, [&](std::string_view part) { out.append(part); });
  return out;
}

}  // namespace vexlat::domain
