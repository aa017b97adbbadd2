// The menu's pull: every configured language's file, behind a bar.
#include "internal/core/service/service.hpp"
#include "internal/tui/screens/progress_screen.hpp"
#include "internal/tui/screens/steps.hpp"

namespace vexlat::tui::screens {

std::unique_ptr<PullScreen> NewPullScreen(std::int64_t width) {
  ProgressStep step{
      .title = "Pulling translations",
      .doneText = "Translations pulled successfully ✅",
      .work = newPullCmd(),
  };
  // The width goes to the screen's constructor, which takes off the margin and applies the
  // minimum.
  return std::make_unique<PullScreen>(width, std::move(step));
}

Cmd newPullCmd() {
  return Cmd::Run([]() -> std::optional<Msg> {
    model::pullMsg result;
    // On success err stays empty, which ProgressScreen takes as the signal to start ticking; a set
    // err opens the error screen.
    if (auto pulled = service::Pull(); !pulled) result.err = pulled.error();
    return Msg{std::move(result)};
  });
}

}  // namespace vexlat::tui::screens
