#include "internal/tui/screens/pull.hpp"

#include "internal/core/service/service.hpp"

namespace vexlat::tui::screens {

std::unique_ptr<PullScreen> NewPullScreen(std::int64_t width) { return std::make_unique<PullScreen>(width); }

Cmd newPullCmd() {
  return Cmd::Run([]() -> std::optional<Msg> {
    model::pullMsg result;
    if (auto pulled = service::Pull(); !pulled) result.err = pulled.error();
    return Msg{std::move(result)};
  });
}

}  // namespace vexlat::tui::screens
