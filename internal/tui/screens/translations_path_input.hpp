#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "internal/tui/screens/text_input_screen.hpp"

namespace vexlat::tui::screens {

struct TranslationsPathInputTraits {
  static constexpr std::string_view Title = "Enter the path to the translations folder (required)";
  static constexpr std::string_view RequiredMessage = "Translations Path is required!";
  static constexpr widgets::EchoMode Echo = widgets::EchoMode::Normal;
  // The chosen platform's default path, as placeholder and as first value.
  static InputStart Start();
  static void Store(std::string value);
  static std::unique_ptr<Screen> Next(Model& model);
};

using TranslationsPathInputScreen = TextInputScreen<TranslationsPathInputTraits>;

std::unique_ptr<TranslationsPathInputScreen> NewTranslationsPathInputScreen();

}  // namespace vexlat::tui::screens
