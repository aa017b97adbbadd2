#pragma once

#include <string>
#include <string_view>

namespace vexlat::tui::utils {

// Frames a screen's text: one blank row above and below, two blank columns
// left and right, every line filled to the widest (escapes count nothing).
std::string Pad(std::string_view text);

}  // namespace vexlat::tui::utils
