// The wizard's third step: the service's platform catalogue.
#include "internal/core/conf/conf.hpp"
#include "internal/core/service/service.hpp"
#include "internal/tui/screens/list_screen.hpp"
#include "internal/tui/screens/steps.hpp"

namespace vexlat::tui::screens {

// The load command is only built here and handed out by the list's Init, so building the screen
// fetches nothing.
std::unique_ptr<PlatformListScreen> NewPlaltformListScreen() {
  ListStep<model::platformLoadedMsg, domain::Platform> step{
      .title = "Select a platform",
      .loading = "Loding platforms...",
      .load = loadPlatformsCmd(),
      .rows = &model::platformLoadedMsg::platforms,
      .store =
          [](const domain::Platform& platform) {
            // The two setters belong together: the record keeps the code and, beside it, the
            // platform's directory rules, such as the prefix and separator.
            conf::SetPlatform(platform.Code);
            conf::SetPlatformMetadata(platform);
          },
      .next = [](const Model& model) { return NextScreen(Step::PlatformList, model); },
  };
  return std::make_unique<PlatformListScreen>(std::move(step));
}

Cmd loadPlatformsCmd() {
  return Cmd::Run([]() -> std::optional<Msg> {
    model::platformLoadedMsg loaded;
    auto platforms = service::GetPlatforms();
    // Either the rows or `err` is filled; the list looks at `err` first and opens the error screen
    // with its text.
    if (platforms) loaded.platforms = std::move(*platforms);
    else loaded.err = platforms.error();
    return Msg{std::move(loaded)};
  });
}

}  // namespace vexlat::tui::screens
