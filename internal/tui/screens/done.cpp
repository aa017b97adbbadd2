/*
 * Draws the done text and the exit hint as one padded block; an unset text leaves its line blank,
 * not missing.
 */
#include "internal/tui/screens/done.hpp"

#include "internal/tui/screens/steps.hpp"
#include "internal/tui/styles/styles.hpp"
#include "internal/tui/utils/utils.hpp"

namespace vexlat::tui::screens {

std::unique_ptr<DoneScreen> NewDoneScreen() { return std::make_unique<DoneScreen>(); }

std::string DoneScreen::View(Model&) {
  return utils::Pad(styles::SuccessStyle.Render(DoneText) + "\n\n" + styles::HintStyle.Render(kHint));
}

}  // namespace vexlat::tui::screens
