#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "internal/tui/screens/progress_screen.hpp"

namespace vexlat::tui::screens {

// Saves vexlat.json at the end of the setup wizard.
Cmd generateConfCmd();

struct GenerateConfTraits {
  using ResultMsg = model::confGeneratedMsg;
  static constexpr std::string_view Title = "Generating conf file";
  static constexpr std::string_view DoneText = "Configuration file 'vexlat.json' generated successfully ✅";
  static Cmd Command() { return generateConfCmd(); }
};

using GenerateConfScreen = ProgressScreen<GenerateConfTraits>;

std::unique_ptr<GenerateConfScreen> NewGenerateConfScreen(std::int64_t width);

}  // namespace vexlat::tui::screens
