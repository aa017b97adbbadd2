#pragma once

#include "internal/term/style.hpp"

namespace vexlat::tui::styles {

// The theme every screen draws with.
inline const term::Style TitleStyle = term::Style().Bold();
inline const term::Style PointerStyle = term::Style().Foreground("12");
inline const term::Style CursorStyle = term::Style();
inline const term::Style InputPlaceholderStyle = term::Style().Faint().Foreground("#6B7280");
inline const term::Style HintStyle = term::Style().Faint();
inline const term::Style SuccessStyle = term::Style().Bold().Foreground("10");
inline const term::Style ErrorStyle = term::Style().Bold().Foreground("#d4082a");
inline const term::Style DisabledStyle = term::Style().Faint().Foreground("#6B7280");
inline const term::Style CommandStyle = term::Style().Bold().Italic().Blink().Foreground("#f0f6fc");

}  // namespace vexlat::tui::styles
