#include "internal/core/file/base64.hpp"

#include <array>
#include <cstdint>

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

Result<std::string> DecodeBase64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t quantum[4];
  size_t filled = 0;
  size_t i = 0;
  while (i < text.size()) {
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
      out.push_back(static_cast<char>(bits >> 16));
      if (filled == 3) out.push_back(static_cast<char>(bits >> 8));
      return out;
    }
    std::int8_t v = kValues[static_cast<unsigned char>(c)];
    if (v < 0) return illegalAt(i);
    quantum[filled++] = static_cast<std::uint32_t>(v);
    if (filled == 4) {
      std::uint32_t bits = (quantum[0] << 18) | (quantum[1] << 12) | (quantum[2] << 6) | quantum[3];
      out.push_back(static_cast<char>(bits >> 16));
      out.push_back(static_cast<char>(bits >> 8));
      out.push_back(static_cast<char>(bits));
      filled = 0;
    }
    ++i;
  }
  if (filled != 0) return illegalAt(text.size());  // missing padding
  return out;
}

Result<std::string> DecodePayload(std::string_view text) {
  return DecodeBase64(StripDataUrl(text));
}

}  // namespace vexlat::file
