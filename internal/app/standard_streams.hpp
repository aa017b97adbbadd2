#pragma once

#include <string_view>

#include "internal/core/error.hpp"

// Standard output and error as the pull without the interface uses them.
namespace vexlat::app {

enum class Stream { Output, Error };

// Makes the standard streams safe to use: one that was not open would be taken
// by the first file or connection the pull opens, and the report would be
// written into it, so each missing one is held by an empty device. Returns
// whether standard output was open.
bool HoldStandardStreams();

// Writes all of `text` at once, unbuffered, so that nothing waits in a buffer
// when a signal ends the process. Fails with "Cannot write to standard
// output: " and the system's reason (a reader that went away, for one).
Status WriteTo(Stream stream, std::string_view text);

// The failure of a write to a stream that was not open at start.
std::unexpected<Error> StreamWasClosed(Stream stream);

bool IsTerminal(Stream stream);

// Whether the interface could find a terminal (a console on Windows) to read keys from.
bool TerminalAvailable();

}  // namespace vexlat::app
