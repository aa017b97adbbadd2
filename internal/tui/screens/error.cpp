#include "internal/tui/screens/error.hpp"

#include "internal/term/printable.hpp"
#include "internal/tui/styles/styles.hpp"
#include "internal/tui/utils/utils.hpp"

namespace vexlat::tui::screens {

std::unique_ptr<ErrorScreen> NewErrorScreen(std::string message) {
  return std::make_unique<ErrorScreen>(std::move(message));
}

std::string shownErrorText(std::string_view message) {
  // The text may quote the service or the file system: shown, never obeyed;
  // its own line breaks stay.
  return term::Printable(message, term::LineBreaks::Keep);
}

std::string ErrorScreen::View(Model&) {
  const std::string shown = shownErrorText(message_);
  return utils::Pad(styles::ErrorStyle.Render(shown) + "⛔\n\n" + styles::HintStyle.Render(kHint));
}

}  // namespace vexlat::tui::screens
