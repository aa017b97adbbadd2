#pragma once

#include <string>
#include <string_view>

namespace term {

// What the terminal's setup writes and its restore undoes, on every system.
inline constexpr std::string_view kTerminalSetup = "\x1b[?25l\x1b[?2004h";  // hide cursor, bracketed paste on
inline constexpr std::string_view kTerminalTeardown = "\x1b[?2004l\x1b[?25h";
// After a crash the cursor may stand mid-line: what follows starts on a line of its own.
inline constexpr std::string_view kTerminalCrashTeardown = "\x1b[?2004l\x1b[?25h\r\n";

// The bytes of the next write: while the set-up is pending it goes in front of
// them, in one write, so the terminal shows it and the first frame at once.
// `joined` holds the two then.
inline std::string_view WithPendingSetup(bool& setupPending, std::string_view bytes, std::string& joined) {
  if (!setupPending) return bytes;
  setupPending = false;
  joined.reserve(kTerminalSetup.size() + bytes.size());
  joined.assign(kTerminalSetup);
  joined += bytes;
  return joined;
}

}  // namespace term
