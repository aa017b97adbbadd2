#pragma once

#include <functional>
#include <memory>
#include <string>

#include "internal/tui/screens/common.hpp"
#include "internal/widgets/text_input.hpp"

namespace vexlat::tui::screens {

// What one line of the setup wizard asks for, as plain values.
struct TextInputStep {
  std::string title;
  std::string placeholder;      // shown while the field is empty
  std::string value;            // the field's first value
  bool masked = false;          // each character drawn as one mask character
  std::string requiredMessage;  // shown on Enter with an empty field
  // Enter with text: `store` keeps the value, then `next` builds the screen to hand over to.
  std::function<void(std::string value)> store;
  std::function<std::unique_ptr<Screen>(const Model& model)> next;
};

// One line of text: Enter with text stores it and opens the next step; Enter
// on an empty field shows the required-field message.
class TextInputScreen final : public Screen {
 public:
  explicit TextInputScreen(TextInputStep step);

  const widgets::TextInput& input() const { return input_; }
  const std::string& error() const { return error_; }

  Cmd Init(Model& model) override;
  Cmd Update(Model& model, const Msg& msg) override;
  std::string View(Model& model) override;

 private:
  TextInputStep step_;
  widgets::TextInput input_;
  std::string error_;
};

}  // namespace vexlat::tui::screens
