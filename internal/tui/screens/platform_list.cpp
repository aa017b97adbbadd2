#include "internal/tui/screens/platform_list.hpp"

#include "internal/core/conf/conf.hpp"
#include "internal/core/service/service.hpp"
#include "internal/tui/screens/translations_path_input.hpp"

namespace vexlat::tui::screens {

std::unique_ptr<PlatformListScreen> NewPlaltformListScreen() { return std::make_unique<PlatformListScreen>(); }

Cmd loadPlatformsCmd() {
  return LoadListCmd<model::platformLoadedMsg, &model::platformLoadedMsg::platforms>(service::GetPlatforms);
}

void PlatformListTraits::Store(const Item& platform) {
  conf::SetPlatform(platform.Code);
  conf::SetPlatformMetadata(platform);
}

std::unique_ptr<Screen> PlatformListTraits::Next(Model&) { return NewTranslationsPathInputScreen(); }

}  // namespace vexlat::tui::screens
