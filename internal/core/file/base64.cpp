#include "internal/core/file/base64.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace vexlat::file {
namespace {

// Hand-written: no Debian C++ library decodes strict padded base64 that skips CR/LF.
constexpr std::array<std::int8_t, 256> kValues = [] {
  std::array<std::int8_t, 256> t{};
  t.fill(-1);
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (size_t i = 0; i < alphabet.size(); ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  return t;
}();

std::unexpected<Error> illegalAt(size_t offset) {
  return Fail("illegal base64 data at input byte " + std::to_string(offset));
}

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

std::string_view StripDataUrl(std::string_view text) {
  auto comma = text.find(',');
  if (comma == std::string_view::npos) return text;
  if (text.substr(0, comma).find(";base64") == std::string_view::npos) return text;
  return text.substr(comma + 1);
}

namespace {

// Decodes `text` into `out`, which has room for text.size() / 4 * 3 + 3
// bytes; the number written. Written through a pointer: this loop runs over
// every byte of every translation file, so it must not pay a capacity check per byte.
Result<size_t> decodeInto(std::string_view text, char* out) {
  char* dst = out;
  auto emit = [&dst](std::uint32_t bits, int bytes) {
    *dst++ = static_cast<char>(bits >> 16);
    if (bytes > 1) *dst++ = static_cast<char>(bits >> 8);
    if (bytes > 2) *dst++ = static_cast<char>(bits);
  };
  auto finish = [&]() { return static_cast<size_t>(dst - out); };
  const auto value = [](char c) { return kValues[static_cast<unsigned char>(c)]; };

  std::uint32_t quantum[4];
  size_t filled = 0;
  size_t i = 0;
  while (i < text.size()) {
    // Fast path: a whole quantum of four symbols with no line break in between.
    if (filled == 0 && i + 4 <= text.size()) {
      const std::int8_t a = value(text[i]), b = value(text[i + 1]), c = value(text[i + 2]), d = value(text[i + 3]);
      if ((a | b | c | d) >= 0) {
        emit((static_cast<std::uint32_t>(a) << 18) | (static_cast<std::uint32_t>(b) << 12) |
                 (static_cast<std::uint32_t>(c) << 6) | static_cast<std::uint32_t>(d),
             3);
        i += 4;
        continue;
      }
    }
    char c = text[i];
    if (isLineBreak(c)) {
      ++i;
      continue;
    }
    if (c == '=') {
      // Padding may only end a quantum holding two or three symbols: "xx==" or "xxx=".
      if (filled < 2) return illegalAt(i);
      size_t padStart = i;
      ++i;
      if (filled == 2) {
        while (i < text.size() && isLineBreak(text[i])) ++i;
        if (i == text.size() || text[i] != '=') return illegalAt(i == text.size() ? padStart : i);
        ++i;
      }
      while (i < text.size() && isLineBreak(text[i])) ++i;
      if (i != text.size()) return illegalAt(i);  // nothing may follow the padding
      std::uint32_t bits = (quantum[0] << 18) | (quantum[1] << 12) | (filled == 3 ? quantum[2] << 6 : 0);
      emit(bits, filled == 3 ? 2 : 1);
      return finish();
    }
    std::int8_t v = value(c);
    if (v < 0) return illegalAt(i);
    quantum[filled++] = static_cast<std::uint32_t>(v);
    if (filled == 4) {
      emit((quantum[0] << 18) | (quantum[1] << 12) | (quantum[2] << 6) | quantum[3], 3);
      filled = 0;
    }
    ++i;
  }
  if (filled != 0) return illegalAt(text.size());  // missing padding
  return finish();
}

}  // namespace

Result<std::string> DecodeBase64(std::string_view text) {
  // Sized once, and never filled with zeros first: every byte kept is written by the decoder.
  std::string out;
  std::optional<Error> failure;
  out.resize_and_overwrite(text.size() / 4 * 3 + 3, [&](char* data, size_t) -> size_t {
    auto written = decodeInto(text, data);
    if (written) return *written;
    failure = std::move(written.error());
    return 0;
  });
  if (failure) return std::unexpected(std::move(*failure));
  return out;
}

Result<std::string> DecodePayload(std::string_view text) {
  return DecodeBase64(StripDataUrl(text));
}

}  // namespace vexlat::file
