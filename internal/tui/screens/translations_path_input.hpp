#pragma once

#include <memory>

#include "internal/tui/screens/text_input_screen.hpp"

namespace vexlat::tui::screens {

using TranslationsPathInputScreen = TextInputScreen;

// The wizard's last question: the translations folder, starting from the
// chosen platform's default path.
std::unique_ptr<TranslationsPathInputScreen> NewTranslationsPathInputScreen();

}  // namespace vexlat::tui::screens
