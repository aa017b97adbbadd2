#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "internal/tui/screens/text_input_screen.hpp"

namespace vexlat::tui::screens {

struct ApiKeyInputTraits {
  static constexpr std::string_view Title = "Enter your API key (required)";
  static constexpr std::string_view RequiredMessage = "API key is required";
  static constexpr widgets::EchoMode Echo = widgets::EchoMode::Password;
  static InputStart Start() { return {"API key....", ""}; }
  static void Store(std::string value);
  static std::unique_ptr<Screen> Next(Model& model);
};

using ApiKeyInputScreen = TextInputScreen<ApiKeyInputTraits>;

std::unique_ptr<ApiKeyInputScreen> NewApiKeyInputScreen();

}  // namespace vexlat::tui::screens
