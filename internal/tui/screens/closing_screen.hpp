#pragma once

#include "internal/tui/screens/common.hpp"

namespace vexlat::tui::screens {

// The keys of the done and error screens: Enter and the quit keys end the
// program; they start no work and otherwise only store window sizes.
class ClosingScreen : public Screen {
 public:
  Cmd Init(Model& model) override;
  Cmd Update(Model& model, const Msg& msg) override;

 protected:
  static constexpr std::string_view kHint = "Press Enter or q to exit";
};

}  // namespace vexlat::tui::screens
