#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "internal/tui/screens/common.hpp"
#include "internal/tui/styles/styles.hpp"
#include "internal/tui/utils/utils.hpp"
#include "internal/widgets/text_input.hpp"

namespace vexlat::tui::screens {

// Where a text input starts: its placeholder and its value.
struct InputStart {
  std::string placeholder;
  std::string value;
};

// One line of text for the setup wizard: Enter with text stores it and opens
// the next step; Enter on an empty field shows the required-field message.
// Traits give what differs: Title, RequiredMessage, Echo, Start(), Store(value)
// and Next(model).
template <class Traits>
class TextInputScreen final : public Screen {
 public:
  TextInputScreen() {
    InputStart start = Traits::Start();
    input_.SetPlaceholder(std::move(start.placeholder));
    input_.SetPlaceholderStyle(styles::InputPlaceholderStyle);
    (void)input_.Focus<Msg>();  // Init starts the blinking instead
    input_.SetCharLimit(100);
    input_.SetPrompt(">> ");
    input_.SetCursorStyle(styles::CursorStyle);
    input_.SetEchoMode(Traits::Echo);
    if (!start.value.empty()) input_.SetValue(start.value);
  }

  const widgets::TextInput& input() const { return input_; }
  const std::string& error() const { return error_; }

  Cmd Init(Model&) override { return input_.BlinkCmd<Msg>(); }

  Cmd Update(Model& model, const Msg& msg) override {
    if (const auto* key = KeyName(msg)) {
      if (IsQuitKey(*key)) return Cmd::Quit();
      if (*key == "enter") {
        std::string value = input_.Value();
        if (value.empty()) {
          error_ = Traits::RequiredMessage;
          return {};
        }
        Traits::Store(std::move(value));
        return model.HandOver(Traits::Next(model));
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

  std::string View(Model&) override {
    std::string text = styles::TitleStyle.Render(Traits::Title) + "\n\n" + input_.View() + "\n\n";
    if (!error_.empty()) text += styles::ErrorStyle.Render(error_) + "\n\n";
    text += styles::HintStyle.Render("Press Enter to submit or q to exit");
    return utils::Pad(text);
  }

 private:
  widgets::TextInput input_;
  std::string error_;
};

}  // namespace vexlat::tui::screens
