// The end of the setup wizard: saves vexlat.json behind a bar.
#include "internal/core/conf/conf.hpp"
#include "internal/tui/screens/progress_screen.hpp"
#include "internal/tui/screens/steps.hpp"

namespace vexlat::tui::screens {

std::unique_ptr<GenerateConfScreen> NewGenerateConfScreen(std::int64_t width) {
  ProgressStep step{
      .title = "Generating conf file",
      .doneText = "Configuration file 'vexlat.json' generated successfully ✅",
      .work = generateConfCmd(),
  };
  return std::make_unique<GenerateConfScreen>(width, std::move(step));
}

// The record is fetched when the command runs, not when the screen is built, so the save takes in
// what was stored until then.
Cmd generateConfCmd() {
  return Cmd::Run([]() -> std::optional<Msg> {
    model::confGeneratedMsg result;
    auto record = conf::Instance();
    // A missing record and a failed save both travel in `err`; either path returns a message, so
    // the screen behind the bar gets its answer.
    if (!record) {
      result.err = record.error();
      return Msg{std::move(result)};
    }
    if (auto saved = (*record)->SaveToFile(); !saved) result.err = saved.error();
    return Msg{std::move(result)};
  });
}

}  // namespace vexlat::tui::screens
