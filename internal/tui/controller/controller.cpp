#include "internal/tui/controller/controller.hpp"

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

faces::Ending Start() {
  // Every way out ends the writes still in flight, the runtime's signal and
  // crash handlers included: a temporary copy of vexlat.json holds the API key.
  term::SetExitHook(file::AbandonWrites);
  struct EndWritesOnReturn {
    ~EndWritesOnReturn() { file::AbandonWrites(); }  // an exception from the model included
  } endWritesOnReturn;
  model::Model host(entryScreen());
  // SIGINT and SIGTERM are the runtime's own; every other stop signal ends
  // the run, and the process ends by it.
  term::ProgramOptions options;
  for (const faces::StopSignal& row : faces::StopSignals()) {
    if (row.inInterface == faces::InInterface::EndsBy) options.stopSignals.push_back(row.number);
  }
  term::Program<model::Msg> program(host, options);
  auto run = program.Run();
  if (!run) return {.status = faces::Code(faces::ExitStatus::Failure), .failure = run.error()};
  if (const faces::StopSignal* stop = faces::FindStopSignal(run->stopSignal)) {
    return {.status = stop->status, .stopSignal = stop->number};
  }
  return {.status = run->exitStatus};
}

}  // namespace vexlat::tui::controller
