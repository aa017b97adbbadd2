#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "internal/tui/screens/common.hpp"
#include "internal/widgets/choice.hpp"

namespace vexlat::tui::screens {

struct menuItem {
  std::string_view label;
  bool enabled;
};

// The actions, one row each; everything that counts rows takes the count from here.
inline constexpr std::array<menuItem, 2> menuItems{{
    {"Pull", true},
    {"Push (Comming Soon)", false},
}};

// The action menu of a configured project; Enter on an enabled row starts the pull.
class MenuScreen final : public Screen {
 public:
  std::int64_t choiceIdx() const { return static_cast<std::int64_t>(choice_.Pointer()); }

  Cmd Init(Model& model) override;
  Cmd Update(Model& model, const Msg& msg) override;
  std::string View(Model& model) override;

 private:
  widgets::Choice<menuItem> choice_{{menuItems.begin(), menuItems.end()}};
};

}  // namespace vexlat::tui::screens
