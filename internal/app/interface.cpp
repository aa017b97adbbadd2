#include "internal/app/interface.hpp"

#include "internal/app/secrets.hpp"
#include "internal/app/stop_signals.hpp"
#include "internal/tui/controller/controller.hpp"

namespace vexlat::app {

int RunInterface() {
  HideSecrets();
  IgnoreFileSizeLimitSignal();
  return tui::controller::Start();
}

}  // namespace vexlat::app
