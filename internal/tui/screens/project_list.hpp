#pragma once

#include <memory>

#include "internal/core/domain/records.hpp"
#include "internal/tui/screens/list_screen.hpp"

namespace vexlat::tui::screens {

using ProjectListScreen = ListScreen<model::projectsLoadedMsg, domain::Project>;

// The wizard's second step: the user's projects, loaded with the key just entered.
std::unique_ptr<ProjectListScreen> NewProjectListScreen();

// Fetches the user's projects and yields a projectsLoadedMsg.
Cmd loadProjectsCmd();

}  // namespace vexlat::tui::screens
