#pragma once

#include <cstdint>
#include <memory>

#include "internal/tui/screens/progress_screen.hpp"

namespace vexlat::tui::screens {

using PullScreen = ProgressScreen<model::pullMsg>;

// The menu's pull: every configured language's file, behind a bar `width` wide (less 4).
std::unique_ptr<PullScreen> NewPullScreen(std::int64_t width);

// Pulls every configured language's translation file and yields a pullMsg.
Cmd newPullCmd();

}  // namespace vexlat::tui::screens
