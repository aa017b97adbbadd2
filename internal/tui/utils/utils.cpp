/*
 * Frames text with an otherwise plain term::Style whose padding does the work.
 */
#include "internal/tui/utils/utils.hpp"

#include "internal/term/style.hpp"

namespace vexlat::tui::utils {

std::string Pad(std::string_view text) { return term::Style().Padding(1, 2, 1, 2).Render(text); }

}  // namespace vexlat::tui::utils
