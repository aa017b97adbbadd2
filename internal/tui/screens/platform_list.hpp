#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "internal/core/domain/records.hpp"
#include "internal/tui/screens/list_screen.hpp"

namespace vexlat::tui::screens {

// Fetches the platform catalogue and yields a platformLoadedMsg.
Cmd loadPlatformsCmd();

struct PlatformListTraits {
  using Item = domain::Platform;
  using LoadedMsg = model::platformLoadedMsg;
  static constexpr std::string_view Title = "Select a platform";
  static constexpr std::string_view Loading = "Loding platforms...";
  static const std::vector<Item>& Items(const LoadedMsg& msg) { return msg.platforms; }
  static Cmd Command() { return loadPlatformsCmd(); }
  static void Store(const Item& platform);
  static std::unique_ptr<Screen> Next(Model& model);
};

using PlatformListScreen = ListScreen<PlatformListTraits>;

std::unique_ptr<PlatformListScreen> NewPlaltformListScreen();

}  // namespace vexlat::tui::screens
