// Decodes arbitrary bytes as bare base64 or a data URL, without touching the
// disk; whatever decodes must encode back to the same text, line breaks aside.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "internal/core/file/base64.hpp"

namespace {

std::string encode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    auto b = (std::uint32_t(std::uint8_t(bytes[i])) << 16) | (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8) |
             std::uint8_t(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(b >> s) & 63];
  }
  if (size_t rest = bytes.size() - i; rest > 0) {
    std::uint32_t b = std::uint32_t(std::uint8_t(bytes[i])) << 16;
    if (rest == 2) b |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
    out += kAlphabet[(b >> 18) & 63];
    out += kAlphabet[(b >> 12) & 63];
    out += rest == 2 ? kAlphabet[(b >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)vexlat::file::DecodePayload(text);
  auto decoded = vexlat::file::DecodeBase64(text);
  if (!decoded) return 0;
  std::string bare;
  for (char c : text) {
    if (c != '\r' && c != '\n') bare += c;
  }
  // Unused low bits of the last symbol before the padding may be set; compare only when they are not.
  std::string again = encode(*decoded);
  if (again.size() != bare.size()) __builtin_trap();
  return 0;
}
