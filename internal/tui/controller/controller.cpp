#include "internal/tui/controller/controller.hpp"

#include <cstdio>
#include <cstdlib>

#include "internal/core/conf/conf.hpp"
#include "internal/core/file/live_temporaries.hpp"
#include "internal/term/exit_hook.hpp"
#include "internal/term/program.hpp"
#include "internal/tui/screens/error.hpp"
#include "internal/tui/screens/steps.hpp"

namespace vexlat::tui::controller {

std::unique_ptr<model::Screen> entryScreen() {
  auto exists = conf::ConfExists();
  if (!exists) return screens::NewErrorScreen(exists.error().text);
  // No window size is known yet: the first steps have no bar.
  return screens::NewStepScreen(*exists ? screens::pullFlow.front() : screens::setupWizard.front(), 0);
}

int Start() {
  // Every way out ends the writes still in flight, the runtime's signal and
  // crash handlers included: a temporary copy of vexlat.json holds the API key.
  term::SetExitHook(file::AbandonWrites);
  struct EndWritesOnReturn {
    ~EndWritesOnReturn() { file::AbandonWrites(); }  // an exception from the model included
  } endWritesOnReturn;
  model::Model host(entryScreen());
  term::Program<model::Msg> program(host);
  auto run = program.Run();
  if (run) return *run;
  file::AbandonWrites();
  std::fputs("Alas, there's been an error: ", stdout);
  std::fputs(run.error().c_str(), stdout);
  std::fflush(stdout);
  // Background commands may still be running: no static destructors.
  std::_Exit(1);
}

}  // namespace vexlat::tui::controller
