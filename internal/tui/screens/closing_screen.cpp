/*
 * Keys are settled first, so only other messages reach the size store, which ignores everything
 * but window sizes.
 */
#include "internal/tui/screens/closing_screen.hpp"

namespace vexlat::tui::screens {

Cmd ClosingScreen::Init(Model&) { return {}; }

Cmd ClosingScreen::Update(Model& model, const Msg& msg) {
  if (const auto* key = KeyName(msg)) {
    if (*key == "enter" || IsQuitKey(*key)) return Cmd::Quit();
    return {};
  }
  StoreWindowSize(model, msg);
  return {};
}

}  // namespace vexlat::tui::screens
