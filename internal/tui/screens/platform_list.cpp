#include "internal/tui/screens/platform_list.hpp"

#include "internal/core/conf/conf.hpp"
#include "internal/core/service/service.hpp"
#include "internal/tui/screens/translations_path_input.hpp"

namespace vexlat::tui::screens {

std::unique_ptr<PlatformListScreen> NewPlaltformListScreen() {
  ListStep<model::platformLoadedMsg, domain::Platform> step{
      .title = "Select a platform",
      .loading = "Loding platforms...",
      .load = loadPlatformsCmd(),
      .rows = &model::platformLoadedMsg::platforms,
      .store =
          [](const domain::Platform& platform) {
            conf::SetPlatform(platform.Code);
            conf::SetPlatformMetadata(platform);
          },
      .next = [](const Model&) -> std::unique_ptr<Screen> { return NewTranslationsPathInputScreen(); },
  };
  return std::make_unique<PlatformListScreen>(std::move(step));
}

Cmd loadPlatformsCmd() {
  return Cmd::Run([]() -> std::optional<Msg> {
    model::platformLoadedMsg loaded;
    auto platforms = service::GetPlatforms();
    if (platforms) loaded.platforms = std::move(*platforms);
    else loaded.err = platforms.error();
    return Msg{std::move(loaded)};
  });
}

}  // namespace vexlat::tui::screens
