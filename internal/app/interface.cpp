#include "internal/app/interface.hpp"

#include <exception>
#include <string>
#include <string_view>

#include "internal/app/secrets.hpp"
#include "internal/app/standard_streams.hpp"
#include "internal/app/stop_signals.hpp"
#include "internal/faces/process_end.hpp"
#include "internal/tui/controller/controller.hpp"

namespace vexlat::app {
namespace {

// The one line of a failed run, on standard output without a line break; a
// script that ran vexlat where it meant `vexlat pull` learns why on standard error.
int runFailed(std::string_view reason) {
  (void)WriteTo(Stream::Output, "Alas, there's been an error: " + std::string(reason));
  if (!TerminalAvailable()) (void)WriteTo(Stream::Error, "no terminal: for scripts use `vexlat pull`\n");
  return faces::Code(faces::ExitStatus::Failure);
}

}  // namespace

int RunInterface() {
  HideSecrets();
  IgnoreFileSizeLimitSignal();
  faces::Ending ended;
  try {
    ended = tui::controller::Start();
  } catch (const std::exception& broken) {
    // A broken invariant: the runtime's guard has restored the terminal while unwinding.
    return runFailed(broken.what());
  }
  if (ended.failure) return runFailed(*ended.failure);
  if (ended.stopSignal != 0) EndBySignal(ended.stopSignal);
  return ended.status;
}

}  // namespace vexlat::app
