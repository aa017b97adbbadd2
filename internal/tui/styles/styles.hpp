/*
 * Holds the text styles as inline constexpr values, so the files that include it share one object
 * for each. Foregrounds are either palette numbers such as "12" or hex colours, which are reduced
 * when rendered for a profile with fewer colours.
 */
#pragma once

#include "internal/term/style.hpp"

namespace vexlat::tui::styles {

// The theme every screen draws with, built into the program at compile time.
inline constexpr term::Style TitleStyle = term::Style().Bold();
inline constexpr term::Style PointerStyle = term::Style().Foreground("12");
// Adds nothing: text comes out as it went in.
inline constexpr term::Style CursorStyle = term::Style();
inline constexpr term::Style InputPlaceholderStyle = term::Style().Faint().Foreground("#6B7280");
inline constexpr term::Style HintStyle = term::Style().Faint();
inline constexpr term::Style SuccessStyle = term::Style().Bold().Foreground("10");
inline constexpr term::Style ErrorStyle = term::Style().Bold().Foreground("#d4082a");
inline constexpr term::Style DisabledStyle = term::Style().Faint().Foreground("#6B7280");
inline constexpr term::Style CommandStyle = term::Style().Bold().Italic().Blink().Foreground("#f0f6fc");

}  // namespace vexlat::tui::styles
