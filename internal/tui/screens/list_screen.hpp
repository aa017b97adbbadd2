#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "internal/term/printable.hpp"
#include "internal/tui/screens/choice_view.hpp"
#include "internal/tui/screens/common.hpp"
#include "internal/tui/screens/error.hpp"
#include "internal/tui/styles/styles.hpp"
#include "internal/tui/utils/utils.hpp"
#include "internal/widgets/choice.hpp"

namespace vexlat::tui::screens {

// The background load of a list: runs `fetch` and yields its items, or its
// error, in one LoadedMsg whose list field is `items`.
template <class LoadedMsg, auto items, class Fetch>
Cmd LoadListCmd(Fetch fetch) {
  return Cmd::Run([fetch]() -> std::optional<Msg> {
    LoadedMsg loaded;
    auto result = fetch();
    if (result) loaded.*items = std::move(*result);
    else loaded.err = result.error();
    return Msg{std::move(loaded)};
  });
}

// A list of the service's items, loaded in the background from the moment the
// screen is current; Enter stores the highlighted item and opens the next step.
// Traits give what differs: Item, LoadedMsg, Items(msg), Title, Loading,
// Command(), Store(item) and Next().
template <class Traits>
class ListScreen final : public Screen {
 public:
  using Item = typename Traits::Item;

  std::int64_t choiceIdx() const { return static_cast<std::int64_t>(choice_.Pointer()); }
  const std::vector<Item>& items() const { return choice_.Rows(); }

  Cmd Init(Model&) override { return Traits::Command(); }

  Cmd Update(Model& model, const Msg& msg) override {
    if (const auto* loaded = std::get_if<typename Traits::LoadedMsg>(&msg)) {
      if (loaded->err) return model.HandOver(NewErrorScreen(loaded->err->text));
      choice_.SetRows(Traits::Items(*loaded));  // the pointer is kept in range
      return {};
    }
    if (const auto* key = KeyName(msg)) return onKey(model, *key);
    StoreWindowSize(model, msg);
    return {};
  }

  std::string View(Model& model) override {
    const std::string title = styles::TitleStyle.Render(Traits::Title);
    const std::string hint = styles::HintStyle.Render(kListHint);
    if (choice_.Empty()) return utils::Pad(title + "\n\n" + styles::HintStyle.Render(Traits::Loading) + "\n\n" + hint);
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
      Traits::Store(choice_.Current());
      return model.HandOver(Traits::Next(model));
    } else if (IsQuitKey(key)) {
      return Cmd::Quit();
    }
    return {};
  }

  widgets::Choice<Item> choice_;
};

}  // namespace vexlat::tui::screens
