#include "internal/core/service/protected_name.hpp"

#include <array>

namespace vexlat::service {

namespace {

// The UTF-8 length of an ignorable code point starting at `text`, or 0.
// All of them are three bytes: E2 80 8C..8F, E2 80 AA..AE, E2 81 AA..AF, EF BB BF.
std::size_t ignorableAt(std::string_view text) {
  if (text.size() < 3) return 0;
  const auto b0 = static_cast<unsigned char>(text[0]);
  const auto b1 = static_cast<unsigned char>(text[1]);
  const auto b2 = static_cast<unsigned char>(text[2]);
  if (b0 == 0xE2 && b1 == 0x80 && ((b2 >= 0x8C && b2 <= 0x8F) || (b2 >= 0xAA && b2 <= 0xAE))) return 3;
  if (b0 == 0xE2 && b1 == 0x81 && b2 >= 0xAA && b2 <= 0xAF) return 3;
  if (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF) return 3;
  return 0;
}

}  // namespace

std::string FoldName(std::string_view element) {
  std::string out;
  out.reserve(element.size());
  while (!element.empty()) {
    if (const std::size_t skip = ignorableAt(element); skip > 0) {
      element.remove_prefix(skip);
      continue;
    }
    char c = element.front();
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out.push_back(c);
    element.remove_prefix(1);
  }
  return out;
}

bool IsVersionControlName(std::string_view element) {
  static constexpr std::array<std::string_view, 4> names = {".git", ".hg", ".svn", ".bzr"};
  const std::string folded = FoldName(element);
  for (std::string_view name : names) {
    if (folded == name) return true;
  }
  return false;
}

bool IsConfName(std::string_view element) { return FoldName(element) == "vexlat.json"; }

}  // namespace vexlat::service
