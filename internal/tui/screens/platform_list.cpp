#include "internal/tui/screens/platform_list.hpp"

#include "internal/core/conf/conf.hpp"
#include "internal/core/service/service.hpp"
#include "internal/tui/screens/translations_path_input.hpp"

namespace vexlat::tui::screens {

std::unique_ptr<PlatformListScreen> NewPlaltformListScreen() { return std::make_unique<PlatformListScreen>(); }

Cmd loadPlatformsCmd() {
  return Cmd::Run([]() -> std::optional<Msg> {
    model::platformLoadedMsg loaded;
    auto platforms = service::GetPlatforms();
    if (platforms) loaded.platforms = std::move(*platforms);
    else loaded.err = platforms.error();
    return Msg{std::move(loaded)};
  });
}

void PlatformListTraits::Store(const Item& platform) {
  conf::SetPlatform(platform.Code);
  conf::SetPlatformMetadata(platform);
}

std::unique_ptr<Screen> PlatformListTraits::Next(Model&) { return NewTranslationsPathInputScreen(); }

}  // namespace vexlat::tui::screens
