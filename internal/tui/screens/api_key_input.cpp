// The wizard's first step: the API key every request is made with, masked.
#include "internal/core/conf/conf.hpp"
#include "internal/tui/screens/steps.hpp"
#include "internal/tui/screens/text_input_screen.hpp"

namespace vexlat::tui::screens {

std::unique_ptr<ApiKeyInputScreen> NewApiKeyInputScreen() {
  return std::make_unique<TextInputScreen>(TextInputStep{
      .title = "Enter your API key (required)",
      .placeholder = "API key....",
      .value = "",
      .masked = true,
      .requiredMessage = "API key is required",
      .store = [](std::string key) { conf::SetApiKey(std::move(key)); },
      .next = [](const Model& model) { return NextScreen(Step::ApiKeyInput, model); },
  });
}

}  // namespace vexlat::tui::screens
