#include "internal/tui/screens/error.hpp"

#include "internal/term/printable.hpp"
#include "internal/tui/styles/styles.hpp"
#include "internal/tui/utils/utils.hpp"

namespace vexlat::tui::screens {

std::unique_ptr<ErrorScreen> NewErrorScreen(std::string message) {
  return std::make_unique<ErrorScreen>(std::move(message));
}

std::string ErrorScreen::View(Model&) {
  // The text may quote the service or the file system: shown, never obeyed;
  // its own line breaks stay.
  const std::string shown = term::Printable(message_, term::LineBreaks::Keep);
  return utils::Pad(styles::ErrorStyle.Render(shown) + "⛔\n\n" + styles::HintStyle.Render(kHint));
}

}  // namespace vexlat::tui::screens
