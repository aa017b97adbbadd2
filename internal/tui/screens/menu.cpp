/*
 * Runs the action menu. A message that is no key goes to the size store; a key is offered to the
 * choice widget, then compared with Enter, then with the quit keys. The view fits its rows to the
 * height stored that way.
 */
#include "internal/tui/screens/menu.hpp"

#include "internal/tui/screens/choice_view.hpp"
#include "internal/tui/screens/steps.hpp"
#include "internal/tui/styles/styles.hpp"

namespace vexlat::tui::screens {

std::unique_ptr<MenuScreen> NewMenuScreen() { return std::make_unique<MenuScreen>(); }

Cmd MenuScreen::Init(Model&) { return {}; }

Cmd MenuScreen::Update(Model& model, const Msg& msg) {
  const auto* key = KeyName(msg);
  if (!key) {
    StoreWindowSize(model, msg);
    return {};
  }
  // A true result ends the handling here, before Enter and the quit keys are looked at.
  if (choice_.Update(*key)) {
    return {};
  } else if (*key == "enter") {
    // The enabled flag alone decides; the one action there is is the pull.
    if (choice_.Current().enabled) return model.HandOver(NextScreen(Step::Menu, model));
  } else if (IsQuitKey(*key)) {
    return Cmd::Quit();
  }
  // Enter on a disabled row ends here too, like a key without a meaning.
  return {};
}

std::string MenuScreen::View(Model& model) {
  const ChoiceLayout layout = FitChoice(model.Height, 1);
  const std::string rows = choice_.View(layout.rows, styles::PointerStyle.Render("➤ "), "  ", [](const menuItem& item) {
    return item.enabled ? std::string(item.label) : styles::DisabledStyle.Render(item.label);
  });
  return ChoiceView(layout, styles::TitleStyle.Render("Select an action"), rows, styles::HintStyle.Render(kListHint));
}

}  // namespace vexlat::tui::screens
