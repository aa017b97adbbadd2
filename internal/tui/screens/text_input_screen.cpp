#include "internal/tui/screens/text_input_screen.hpp"

#include <utility>

#include "internal/tui/styles/styles.hpp"
#include "internal/tui/utils/utils.hpp"

namespace vexlat::tui::screens {

TextInputScreen::TextInputScreen(TextInputStep step) : step_(std::move(step)) {
  input_.SetPlaceholder(step_.placeholder);
  input_.SetPlaceholderStyle(styles::InputPlaceholderStyle);
  (void)input_.Focus<Msg>();  // Init starts the blinking instead
  input_.SetCharLimit(100);
  input_.SetPrompt(">> ");
  input_.SetCursorStyle(styles::CursorStyle);
  input_.SetEchoMode(step_.masked ? widgets::EchoMode::Password : widgets::EchoMode::Normal);
  if (!step_.value.empty()) input_.SetValue(step_.value);  // after the limit: it cuts the value
}

Cmd TextInputScreen::Init(Model&) { return input_.BlinkCmd<Msg>(); }

Cmd TextInputScreen::Update(Model& model, const Msg& msg) {
  if (const auto* key = KeyName(msg)) {
    if (IsQuitKey(*key)) return Cmd::Quit();
    if (*key == "enter") {
      std::string value = input_.Value();
      if (value.empty()) {
        error_ = step_.requiredMessage;
        return {};
      }
      // Stored before the next screen is built: it may read what was stored.
      step_.store(std::move(value));
      return model.HandOver(step_.next(model));
    }
  }
  if (StoreWindowSize(model, msg)) {
    input_.SetWidth(WidgetWidth(model.Width));
    return {};
  }
  // Tested before the message is applied: the first character typed after
  // the required-field message leaves it on screen.
  if (!input_.Value().empty()) error_.clear();
  return input_.Update(msg);
}

std::string TextInputScreen::View(Model&) {
  std::string text = styles::TitleStyle.Render(step_.title) + "\n\n" + input_.View() + "\n\n";
  if (!error_.empty()) text += styles::ErrorStyle.Render(error_) + "\n\n";
  text += styles::HintStyle.Render("Press Enter to submit or q to exit");
  return utils::Pad(text);
}

}  // namespace vexlat::tui::screens
