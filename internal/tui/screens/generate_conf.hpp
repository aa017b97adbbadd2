#pragma once

#include <cstdint>
#include <memory>

#include "internal/tui/screens/progress_screen.hpp"

namespace vexlat::tui::screens {

using GenerateConfScreen = ProgressScreen<model::confGeneratedMsg>;

// The end of the setup wizard: saves vexlat.json behind a bar `width` wide (less 4).
std::unique_ptr<GenerateConfScreen> NewGenerateConfScreen(std::int64_t width);

// Saves the configuration record and yields a confGeneratedMsg.
Cmd generateConfCmd();

}  // namespace vexlat::tui::screens
