#pragma once

#include <memory>
#include <string>

#include "internal/tui/screens/closing_screen.hpp"

namespace vexlat::tui::screens {

// The last screen of a finished job; its text is set right after creation.
class DoneScreen final : public ClosingScreen {
 public:
  std::string DoneText;

  void SetDoneText(std::string text) { DoneText = std::move(text); }
  std::string View(Model& model) override;
};

}  // namespace vexlat::tui::screens
