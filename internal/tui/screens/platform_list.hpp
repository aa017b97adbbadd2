#pragma once

#include <memory>

#include "internal/core/domain/records.hpp"
#include "internal/tui/screens/list_screen.hpp"

namespace vexlat::tui::screens {

using PlatformListScreen = ListScreen<model::platformLoadedMsg, domain::Platform>;

// The wizard's third step: the service's platform catalogue.
std::unique_ptr<PlatformListScreen> NewPlaltformListScreen();

// Fetches the platform catalogue and yields a platformLoadedMsg.
Cmd loadPlatformsCmd();

}  // namespace vexlat::tui::screens
