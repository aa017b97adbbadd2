/*
 * Turns a step into its screen and checks the two flows at compile time. A screen that is finished
 * calls NextScreen, which looks up the following step and builds it for the model's current width.
 */
#include "internal/tui/screens/steps.hpp"

#include <algorithm>

#include "internal/tui/screens/done.hpp"
#include "internal/tui/screens/list_screen.hpp"
#include "internal/tui/screens/menu.hpp"
#include "internal/tui/screens/progress_screen.hpp"
#include "internal/tui/screens/text_input_screen.hpp"
#include "internal/tui/screens/version_check.hpp"

namespace vexlat::tui::screens {
namespace {

// Every step but Done stands in one flow, once; both flows end on Done.
constexpr bool eachStepOnce() {
  // Done must stay the last enumerator, since the loop stops there.
  for (int s = 0; s <= static_cast<int>(Step::Done); ++s) {
    const auto step = static_cast<Step>(s);
    const auto count = std::ranges::count(setupWizard, step) + std::ranges::count(pullFlow, step);
    if (count != (step == Step::Done ? 2 : 1)) return false;
  }
  // A count of two alone would also accept Done twice in one flow, or before its end.
  return setupWizard.back() == Step::Done && pullFlow.back() == Step::Done;
}
static_assert(eachStepOnce(), "a step is missing from the flows, or stands twice");

}  // namespace

std::unique_ptr<Screen> NewStepScreen(Step step, std::int64_t width) {
  switch (step) {
    case Step::ApiKeyInput: return NewApiKeyInputScreen();
    case Step::ProjectList: return NewProjectListScreen();
    case Step::PlatformList: return NewPlaltformListScreen();
    case Step::TranslationsPathInput: return NewTranslationsPathInputScreen();
    case Step::GenerateConf: return NewGenerateConfScreen(width);
    case Step::VersionCheck: {
      auto check = NewVersionCheckScreen();
      // Recurses once: the step after VersionCheck is Menu, built now and held until the check
      // lets the user go on.
      check->SetNext(NewStepScreen(NextStep(step), width));
      return check;
    }
    case Step::Menu: return NewMenuScreen();
    case Step::Pull: return NewPullScreen(width);
    case Step::Done: return NewDoneScreen();
  }
  // Reached only by a value outside the enumerators, as each of them returns above.
  return NewDoneScreen();
}

std::unique_ptr<Screen> NextScreen(Step step, const Model& model) { return NewStepScreen(NextStep(step), model.Width); }

}  // namespace vexlat::tui::screens
