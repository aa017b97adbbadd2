#pragma once

#include <memory>

#include "internal/faces/process_end.hpp"
#include "internal/tui/model/model.hpp"

namespace vexlat::tui::controller {

// The first screen: the setup wizard without vexlat.json, the version check
// (then the menu) with it, the error screen when that cannot be told.
std::unique_ptr<model::Screen> entryScreen();

// Runs the interface until a screen quits, or a signal from outside ends it,
// and says how it ended: status 1 when the run ended on the error screen, 0
// otherwise; the stop signal that ended it (see faces::StopSignals); or the
// terminal runtime's failure. It never ends the process itself: background
// commands may still be running, and main ends it without waiting for them.
faces::Ending Start();

}  // namespace vexlat::tui::controller
