// The wizard's second step: the user's projects, loaded with the key just entered.
#include "internal/core/conf/conf.hpp"
#include "internal/core/service/service.hpp"
#include "internal/tui/screens/list_screen.hpp"
#include "internal/tui/screens/steps.hpp"

namespace vexlat::tui::screens {

std::unique_ptr<ProjectListScreen> NewProjectListScreen() {
  // Building the step fetches nothing yet; load only holds the command.
  ListStep<model::projectsLoadedMsg, domain::Project> step{
      .title = "Select a project",
      .loading = "Loding projects...",
      .load = loadProjectsCmd(),
      .rows = &model::projectsLoadedMsg::projects,
      .store =
          [](const domain::Project& project) {
            // The id and the languages are stored together, so the record never mixes two projects
            // through this step.
            conf::SetProjectId(project.Id);
            conf::SetLanguages(project.Languages);
          },
      .next = [](const Model& model) { return NextScreen(Step::ProjectList, model); },
  };
  return std::make_unique<ProjectListScreen>(std::move(step));
}

Cmd loadProjectsCmd() {
  // The lambda captures nothing, so the work does not depend on the screen staying alive.
  return Cmd::Run([]() -> std::optional<Msg> {
    model::projectsLoadedMsg loaded;
    auto projects = service::GetProjects();
    // Either the list or the error is filled; after a failure the list stays empty.
    if (projects) loaded.projects = std::move(*projects);
    else loaded.err = projects.error();
    return Msg{std::move(loaded)};
  });
}

}  // namespace vexlat::tui::screens
