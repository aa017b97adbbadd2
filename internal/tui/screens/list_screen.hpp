#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "internal/term/printable.hpp"
#include "internal/tui/screens/common.hpp"
#include "internal/tui/screens/error.hpp"
#include "internal/tui/styles/styles.hpp"
#include "internal/tui/utils/utils.hpp"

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

  std::int64_t choiceIdx() const { return choiceIdx_; }
  const std::vector<Item>& items() const { return items_; }

  Cmd Init(Model&) override { return Traits::Command(); }

  Cmd Update(Model& model, const Msg& msg) override {
    if (const auto* loaded = std::get_if<typename Traits::LoadedMsg>(&msg)) {
      if (loaded->err) return model.HandOver(NewErrorScreen(loaded->err->text));
      items_ = Traits::Items(*loaded);
      const auto n = size();
      if (n == 0) choiceIdx_ = 0;
      else if (choiceIdx_ >= n) choiceIdx_ = n - 1;
      return {};
    }
    if (const auto* key = KeyName(msg)) return onKey(model, *key);
    StoreWindowSize(model, msg);
    return {};
  }

  std::string View(Model&) override {
    std::string text = styles::TitleStyle.Render(Traits::Title) + "\n\n";
    if (items_.empty()) text += styles::HintStyle.Render(Traits::Loading);
    for (std::size_t i = 0; i < items_.size(); ++i) {
      text += static_cast<std::int64_t>(i) == choiceIdx_ ? styles::PointerStyle.Render("➤ ") : std::string("  ");
      text += term::Printable(items_[i].Name) + "\n";  // the service's text: never a terminal command
    }
    text += "\n\n" + styles::HintStyle.Render(kListHint);
    return utils::Pad(text);
  }

 private:
  std::int64_t size() const { return static_cast<std::int64_t>(items_.size()); }

  Cmd onKey(Model& model, const std::string& key) {
    const auto n = size();
    if (key == "up" || key == "k") {
      if (n > 0) choiceIdx_ = (choiceIdx_ + n - 1) % n;
    } else if (key == "down" || key == "j") {
      if (n > 0) choiceIdx_ = (choiceIdx_ + 1) % n;
    } else if (key == "enter") {
      if (n == 0) return {};
      // The setters run before the next screen is built: it reads what they stored.
      Traits::Store(items_[static_cast<std::size_t>(choiceIdx_)]);
      return model.HandOver(Traits::Next(model));
    } else if (IsQuitKey(key)) {
      return Cmd::Quit();
    }
    return {};
  }

  std::int64_t choiceIdx_ = 0;
  std::vector<Item> items_;
};

}  // namespace vexlat::tui::screens
