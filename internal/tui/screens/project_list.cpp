#include "internal/tui/screens/project_list.hpp"

#include "internal/core/conf/conf.hpp"
#include "internal/core/service/service.hpp"
#include "internal/tui/screens/platform_list.hpp"

namespace vexlat::tui::screens {

std::unique_ptr<ProjectListScreen> NewProjectListScreen() { return std::make_unique<ProjectListScreen>(); }

Cmd loadProjectsCmd() {
  return LoadListCmd<model::projectsLoadedMsg, &model::projectsLoadedMsg::projects>(service::GetProjects);
}

void ProjectListTraits::Store(const Item& project) {
  conf::SetProjectId(project.Id);
  conf::SetLanguages(project.Languages);
}

std::unique_ptr<Screen> ProjectListTraits::Next(Model&) { return NewPlaltformListScreen(); }

}  // namespace vexlat::tui::screens
