#include "internal/tui/screens/api_key_input.hpp"

#include "internal/core/conf/conf.hpp"
#include "internal/tui/screens/project_list.hpp"

namespace vexlat::tui::screens {

std::unique_ptr<ApiKeyInputScreen> NewApiKeyInputScreen() {
  return std::make_unique<TextInputScreen>(TextInputStep{
      .title = "Enter your API key (required)",
      .placeholder = "API key....",
      .value = "",
      .masked = true,
      .requiredMessage = "API key is required",
      .store = [](std::string key) { conf::SetApiKey(std::move(key)); },
      .next = [](const Model&) -> std::unique_ptr<Screen> { return NewProjectListScreen(); },
  });
}

}  // namespace vexlat::tui::screens
