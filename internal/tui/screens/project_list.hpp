#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "internal/core/domain/records.hpp"
#include "internal/tui/screens/list_screen.hpp"

namespace vexlat::tui::screens {

// Fetches the user's projects and yields a projectsLoadedMsg.
Cmd loadProjectsCmd();

struct ProjectListTraits {
  using Item = domain::Project;
  using LoadedMsg = model::projectsLoadedMsg;
  static constexpr std::string_view Title = "Select a project";
  static constexpr std::string_view Loading = "Loding projects...";
  static const std::vector<Item>& Items(const LoadedMsg& msg) { return msg.projects; }
  static Cmd Command() { return loadProjectsCmd(); }
  static void Store(const Item& project);
  static std::unique_ptr<Screen> Next(Model& model);
};

using ProjectListScreen = ListScreen<ProjectListTraits>;

std::unique_ptr<ProjectListScreen> NewProjectListScreen();

}  // namespace vexlat::tui::screens
