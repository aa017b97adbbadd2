#include "internal/tui/screens/menu.hpp"

#include "internal/tui/screens/pull.hpp"
#include "internal/tui/styles/styles.hpp"
#include "internal/tui/utils/utils.hpp"

namespace vexlat::tui::screens {

std::unique_ptr<MenuScreen> NewMenuScreen() { return std::make_unique<MenuScreen>(); }

Cmd MenuScreen::Init(Model&) { return {}; }

Cmd MenuScreen::Update(Model& model, const Msg& msg) {
  const auto* key = KeyName(msg);
  if (!key) {
    StoreWindowSize(model, msg);
    return {};
  }
  const auto n = static_cast<std::int64_t>(menuItems.size());
  if (*key == "up" || *key == "k") {
    choiceIdx_ = (choiceIdx_ + n - 1) % n;
  } else if (*key == "down" || *key == "j") {
    choiceIdx_ = (choiceIdx_ + 1) % n;
  } else if (*key == "enter") {
    // The enabled flag alone decides; the one action there is is the pull.
    if (menuItems[static_cast<std::size_t>(choiceIdx_)].enabled) return model.HandOver(NewPullScreen(model.Width));
  } else if (IsQuitKey(*key)) {
    return Cmd::Quit();
  }
  return {};
}

std::string MenuScreen::View(Model&) {
  std::string text = styles::TitleStyle.Render("Select an action") + "\n\n";
  for (std::size_t i = 0; i < menuItems.size(); ++i) {
    const menuItem& item = menuItems[i];
    text += static_cast<std::int64_t>(i) == choiceIdx_ ? styles::PointerStyle.Render("➤ ") : std::string("  ");
    text += item.enabled ? std::string(item.label) : styles::DisabledStyle.Render(item.label);
    text += "\n";
  }
  text += "\n" + styles::HintStyle.Render(kListHint);
  return utils::Pad(text);
}

}  // namespace vexlat::tui::screens
