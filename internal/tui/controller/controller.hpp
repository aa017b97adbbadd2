#pragma once

#include <memory>

#include "internal/tui/model/model.hpp"

namespace vexlat::tui::controller {

// The first screen: the setup wizard without vexlat.json, the version check
// (then the menu) with it, the error screen when that cannot be told.
std::unique_ptr<model::Screen> entryScreen();

// Runs the interface until a screen quits. When the terminal runtime fails it
// writes the failure line to standard output and ends the process with status 1.
void Start();

}  // namespace vexlat::tui::controller
