#include "internal/tui/screens/project_list.hpp"

#include "internal/core/conf/conf.hpp"
#include "internal/core/service/service.hpp"
#include "internal/tui/screens/platform_list.hpp"

namespace vexlat::tui::screens {

std::unique_ptr<ProjectListScreen> NewProjectListScreen() { return std::make_unique<ProjectListScreen>(); }

Cmd loadProjectsCmd() {
  return Cmd::Run([]() -> std::optional<Msg> {
    model::projectsLoadedMsg loaded;
    auto projects = service::GetProjects();
    if (projects) loaded.projects = std::move(*projects);
    else loaded.err = projects.error();
    return Msg{std::move(loaded)};
  });
}

void ProjectListTraits::Store(const Item& project) {
  conf::SetProjectId(project.Id);
  conf::SetLanguages(project.Languages);
}

std::unique_ptr<Screen> ProjectListTraits::Next(Model&) { return NewPlaltformListScreen(); }

}  // namespace vexlat::tui::screens
