/*
 * Sorts messages for the screens' Update methods and turns terminal widths into widget widths.
 */
#include "internal/tui/screens/common.hpp"

#include <algorithm>
#include <variant>

namespace vexlat::tui::screens {

// The pointer leads into `msg` and is valid only as long as `msg` is.
const std::string* KeyName(const Msg& msg) {
  const auto* key = std::get_if<term::KeyMsg>(&msg);
  return key ? &key->name : nullptr;
}

bool IsQuitKey(std::string_view name) { return name == "q" || name == "esc" || name == "ctrl+c"; }

bool StoreWindowSize(Model& model, const Msg& msg) {
  const auto* size = std::get_if<term::WindowSizeMsg>(&msg);
  if (!size) return false;
  model.Width = size->width;
  model.Height = size->height;
  return true;
}

// 80 columns give 76; a width of 0, before any size arrives, gives 10.
int WidgetWidth(std::int64_t terminalWidth) {
  // Clamped first so that no width the terminal reports can overflow an int.
  const std::int64_t width = std::clamp<std::int64_t>(terminalWidth - 4, 10, 1 << 20);
  return static_cast<int>(width);
}

}  // namespace vexlat::tui::screens
