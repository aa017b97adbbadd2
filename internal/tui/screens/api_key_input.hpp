#pragma once

#include <memory>

#include "internal/tui/screens/text_input_screen.hpp"

namespace vexlat::tui::screens {

using ApiKeyInputScreen = TextInputScreen;

// The wizard's first step: the API key every request is made with, masked.
std::unique_ptr<ApiKeyInputScreen> NewApiKeyInputScreen();

}  // namespace vexlat::tui::screens
