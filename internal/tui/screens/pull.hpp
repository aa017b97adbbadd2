#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "internal/tui/screens/progress_screen.hpp"

namespace vexlat::tui::screens {

// Pulls every configured language's translation file.
Cmd newPullCmd();

struct PullTraits {
  using ResultMsg = model::pullMsg;
  static constexpr std::string_view Title = "Pulling translations";
  static constexpr std::string_view DoneText = "Translations pulled successfully ✅";
  static Cmd Command() { return newPullCmd(); }
};

using PullScreen = ProgressScreen<PullTraits>;

std::unique_ptr<PullScreen> NewPullScreen(std::int64_t width);

}  // namespace vexlat::tui::screens
