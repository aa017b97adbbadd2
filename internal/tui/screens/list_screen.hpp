#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "internal/term/printable.hpp"
#include "internal/tui/screens/choice_view.hpp"
#include "internal/tui/screens/common.hpp"
#include "internal/tui/screens/error.hpp"
#include "internal/tui/screens/steps.hpp"
#include "internal/tui/styles/styles.hpp"
#include "internal/tui/utils/utils.hpp"
#include "internal/widgets/choice.hpp"

namespace vexlat::tui::screens {

// What one list of the setup wizard loads, shows and stores, as plain values.
template <class LoadedMsg, class Item>
struct ListStep {
  std::string title;
  std::string loading;                 // shown until rows arrive
  Cmd load;                            // Init's command; it yields a LoadedMsg
  std::vector<Item> LoadedMsg::*rows;  // where that message holds the rows
  // Enter on a row: `store` keeps its item, then `next` builds the screen to hand over to.
  std::function<void(const Item& item)> store;
  std::function<std::unique_ptr<Screen>(const Model& model)> next;
};

// A list of the service's items, loaded in the background from the moment the
// screen is current; Enter stores the highlighted item and opens the next step.
// Generic over the two types that differ: the loaded message and its item.
template <class LoadedMsg, class Item>
class ListScreen final : public Screen {
 public:
  explicit ListScreen(ListStep<LoadedMsg, Item> step) : step_(std::move(step)) {}

  std::int64_t choiceIdx() const { return static_cast<std::int64_t>(choice_.Pointer()); }
  const std::vector<Item>& items() const { return choice_.Rows(); }

  Cmd Init(Model&) override { return step_.load; }

  Cmd Update(Model& model, const Msg& msg) override {
    if (const auto* loaded = std::get_if<LoadedMsg>(&msg)) {
      if (loaded->err) return model.HandOver(NewErrorScreen(loaded->err->text));
      choice_.SetRows((*loaded).*step_.rows);  // the pointer is kept in range
      return {};
    }
    if (const auto* key = KeyName(msg)) return onKey(model, *key);
    StoreWindowSize(model, msg);
    return {};
  }

  std::string View(Model& model) override {
    const std::string title = styles::TitleStyle.Render(step_.title);
    const std::string hint = styles::HintStyle.Render(kListHint);
    if (choice_.Empty()) return utils::Pad(title + "\n\n" + styles::HintStyle.Render(step_.loading) + "\n\n" + hint);
    // Only the rows in the window are drawn: a key costs the same for ten rows as for many thousands.
    const ChoiceLayout layout = FitChoice(model.Height, 2);
    const std::string rows = choice_.View(layout.rows, styles::PointerStyle.Render("➤ "), "  ", [](const Item& item) {
      return term::Printable(item.Name);  // the service's text: never a terminal command
    });
    return ChoiceView(layout, title, rows, hint);
  }

 private:
  Cmd onKey(Model& model, const std::string& key) {
    if (choice_.Update(key)) {
      return {};
    } else if (key == "enter") {
      if (choice_.Empty()) return {};
      // The setters run before the next screen is built: it reads what they stored.
      step_.store(choice_.Current());
      return model.HandOver(step_.next(model));
    } else if (IsQuitKey(key)) {
      return Cmd::Quit();
    }
    return {};
  }

  ListStep<LoadedMsg, Item> step_;
  widgets::Choice<Item> choice_;
};

}  // namespace vexlat::tui::screens
