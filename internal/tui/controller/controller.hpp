#pragma once

#include <memory>

#include "internal/tui/model/model.hpp"

namespace vexlat::tui::controller {

// The first screen: the setup wizard without vexlat.json, the version check
// (then the menu) with it, the error screen when that cannot be told.
std::unique_ptr<model::Screen> entryScreen();

// Runs the interface until a screen quits or SIGTERM ends it, and returns the
// exit status: 1 when the run ended on the error screen, 0 otherwise. When the
// terminal runtime fails it writes the failure line to standard output and
// ends the process with status 1.
int Start();

}  // namespace vexlat::tui::controller
