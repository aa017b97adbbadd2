#pragma once

#include <string_view>

namespace term {

// What the terminal's setup writes and its restore undoes, on every system.
inline constexpr std::string_view kTerminalSetup = "\x1b[?25l\x1b[?2004h";  // hide cursor, bracketed paste on
inline constexpr std::string_view kTerminalTeardown = "\x1b[?2004l\x1b[?25h";
// After a crash the cursor may stand mid-line: what follows starts on a line of its own.
inline constexpr std::string_view kTerminalCrashTeardown = "\x1b[?2004l\x1b[?25h\r\n";

}  // namespace term
