#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "internal/core/domain/records.hpp"
#include "internal/tui/screens/common.hpp"

// Every screen's constructor, and the order in which the screens follow one
// another. A step asks here for the screen after it and knows no other step:
// a step is added, moved or dropped in the two flows below, and nowhere else.
namespace vexlat::tui::screens {

// The screens' shapes (text_input_screen.hpp, list_screen.hpp,
// progress_screen.hpp) and classes; include the one whose members you use.
class TextInputScreen;
template <class LoadedMsg, class Item>
class ListScreen;
template <class ResultMsg>
class ProgressScreen;
class VersionCheckScreen;
class MenuScreen;
class DoneScreen;
class ErrorScreen;

using ApiKeyInputScreen = TextInputScreen;
using ProjectListScreen = ListScreen<model::projectsLoadedMsg, domain::Project>;
using PlatformListScreen = ListScreen<model::platformLoadedMsg, domain::Platform>;
using TranslationsPathInputScreen = TextInputScreen;
using GenerateConfScreen = ProgressScreen<model::confGeneratedMsg>;
using PullScreen = ProgressScreen<model::pullMsg>;

// The steps of the two flows, one screen each.
enum class Step {
  ApiKeyInput,
  ProjectList,
  PlatformList,
  TranslationsPathInput,
  GenerateConf,
  VersionCheck,
  Menu,
  Pull,
  Done,
};

// The setup wizard, run where no vexlat.json is: the key, the project, the
// platform, the translations folder, then vexlat.json written.
inline constexpr std::array setupWizard{Step::ApiKeyInput,           Step::ProjectList,  Step::PlatformList,
                                        Step::TranslationsPathInput, Step::GenerateConf, Step::Done};

// The pull of a configured folder: the version check (a notice when the
// service's release differs), the menu, the pull.
inline constexpr std::array pullFlow{Step::VersionCheck, Step::Menu, Step::Pull, Step::Done};

// Both flows end on the done screen, handed over to by the progress step
// before it with that step's own text; a failed command ends either on the
// error screen.

// The step that follows `step` in its flow (Done follows Done).
constexpr Step NextStep(Step step) {
  for (const auto& flow : {std::span<const Step>(setupWizard), std::span<const Step>(pullFlow)}) {
    for (std::size_t i = 0; i + 1 < flow.size(); ++i) {
      if (flow[i] == step) return flow[i + 1];
    }
  }
  return Step::Done;
}

// A new screen for `step`, its bar (if any) fitted to a terminal `width` wide.
// The version check's is given the screen of the step after it.
std::unique_ptr<Screen> NewStepScreen(Step step, std::int64_t width);

// The screen of the step after `step`, for the model's terminal.
std::unique_ptr<Screen> NextScreen(Step step, const Model& model);

// The setup wizard, each in its own file.
std::unique_ptr<ApiKeyInputScreen> NewApiKeyInputScreen();  // the key, masked
std::unique_ptr<ProjectListScreen> NewProjectListScreen();  // the user's projects
std::unique_ptr<PlatformListScreen> NewPlaltformListScreen();  // the service's platform catalogue
// The translations folder, starting from the chosen platform's default path.
std::unique_ptr<TranslationsPathInputScreen> NewTranslationsPathInputScreen();
// Saves vexlat.json behind a bar `width` wide (less 4).
std::unique_ptr<GenerateConfScreen> NewGenerateConfScreen(std::int64_t width);

// The pull flow.
std::unique_ptr<VersionCheckScreen> NewVersionCheckScreen();
std::unique_ptr<MenuScreen> NewMenuScreen();
// Every configured language's file, behind a bar `width` wide (less 4).
std::unique_ptr<PullScreen> NewPullScreen(std::int64_t width);

// The closing screens. The done screen's text is set right after creation.
std::unique_ptr<DoneScreen> NewDoneScreen();
std::unique_ptr<ErrorScreen> NewErrorScreen(std::string message);

// The steps' background commands, each beside its screen.
Cmd loadProjectsCmd();    // the user's projects: a projectsLoadedMsg
Cmd loadPlatformsCmd();   // the platform catalogue: a platformLoadedMsg
Cmd generateConfCmd();    // saves the configuration record: a confGeneratedMsg
Cmd getLatestVersion();   // the service's latest release: a versionCheckMsg
Cmd newPullCmd();         // every configured language's file: a pullMsg

}  // namespace vexlat::tui::screens
