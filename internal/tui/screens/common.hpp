#pragma once

#include <cstdint>
#include <string_view>

#include "internal/tui/model/model.hpp"

// The rules every screen shares: quit keys, stored window sizes, widget widths.
namespace vexlat::tui::screens {

using model::Cmd;
using model::Model;
using model::Msg;
using model::Screen;

// The name of the key press in `msg`, or nullptr when it is no key message.
const std::string* KeyName(const Msg& msg);

// "q", "esc" and "ctrl+c" end the program on every screen.
bool IsQuitKey(std::string_view name);

// Stores the size of a window-size message in the model; true when `msg` was one.
bool StoreWindowSize(Model& model, const Msg& msg);

// The width of a screen's widget: the terminal width less 4, but at least 10.
int WidgetWidth(std::int64_t terminalWidth);

// The shared foot line of the menu and the two lists.
inline constexpr std::string_view kListHint = "↑/↓ or j/k to move • Enter to select • q to quit";

}  // namespace vexlat::tui::screens
