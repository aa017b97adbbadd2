#include "internal/tui/screens/error.hpp"

#include "internal/tui/styles/styles.hpp"
#include "internal/tui/utils/utils.hpp"

namespace vexlat::tui::screens {

std::unique_ptr<ErrorScreen> NewErrorScreen(std::string message) {
  return std::make_unique<ErrorScreen>(std::move(message));
}

std::string ErrorScreen::View(Model&) {
  return utils::Pad(styles::ErrorStyle.Render(message_) + "⛔\n\n" + styles::HintStyle.Render(kHint));
}

}  // namespace vexlat::tui::screens
