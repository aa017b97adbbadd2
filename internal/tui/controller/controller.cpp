#include "internal/tui/controller/controller.hpp"

#include <cstdio>
#include <cstdlib>

#include "internal/core/conf/conf.hpp"
#include "internal/core/file/live_temporaries.hpp"
#include "internal/term/exit_hook.hpp"
#include "internal/term/program.hpp"
#include "internal/tui/controller/stop_signals.hpp"
#include "internal/tui/screens/error.hpp"
#include "internal/tui/screens/steps.hpp"

namespace vexlat::tui::controller {

std::unique_ptr<model::Screen> entryScreen() {
  auto exists = conf::ConfExists();
  if (!exists) return screens::NewErrorScreen(exists.error().text);
  // No window size is known yet: the first steps have no bar.
  return screens::NewStepScreen(*exists ? screens::pullFlow.front() : screens::setupWizard.front(), 0);
}

namespace {

// Every way out ends the writes still in flight (quitting does not wait for
// them): none falls back to writing its target directly, and no temporary
// file outlives the process; a copy of vexlat.json holds the API key.
// Async-signal-safe: the runtime also calls it on signals and crashes.
void endWrites() noexcept {
  file::BeginQuitting();
  file::RemoveLiveTemporaries();
}

}  // namespace

int Start() {
  IgnoreFileSizeLimitSignal();
  term::SetExitHook(endWrites);
  struct EndWritesOnReturn {
    ~EndWritesOnReturn() { endWrites(); }  // an exception from the model included
  } endWritesOnReturn;
  model::Model host(entryScreen());
  term::Program<model::Msg> program(host);
  auto run = program.Run();
  if (run) return *run;
  endWrites();
  std::fputs("Alas, there's been an error: ", stdout);
  std::fputs(run.error().c_str(), stdout);
  std::fflush(stdout);
  // Background commands may still be running: no static destructors.
  std::_Exit(1);
}

}  // namespace vexlat::tui::controller
