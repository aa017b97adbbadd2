#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "internal/tui/screens/common.hpp"
#include "internal/tui/screens/done.hpp"
#include "internal/tui/screens/error.hpp"
#include "internal/tui/screens/steps.hpp"
#include "internal/tui/styles/styles.hpp"
#include "internal/tui/utils/utils.hpp"
#include "internal/widgets/progress.hpp"

namespace vexlat::tui::screens {

// What one piece of background work behind a bar shows and runs, as plain values.
struct ProgressStep {
  std::string title;
  std::string doneText;  // the done screen's text after a success
  Cmd work;              // Init's command; it yields the screen's result message
};

// A bar that stays empty while the work runs and fills in tenths after it
// succeeded; then the done screen and the end. Generic only over the work's
// result message, the one thing whose type differs.
template <class ResultMsg>
class ProgressScreen final : public Screen {
 public:
  static constexpr std::chrono::milliseconds kTickInterval{60};
  static constexpr double kStep = 0.1;

  ProgressScreen(std::int64_t width, ProgressStep step)
      : step_(std::move(step)), progress_(WidgetWidth(width), "#00e8ca", "#004f8e") {}

  double percent() const { return percent_; }
  int barWidth() const { return progress_.Width(); }

  Cmd Init(Model&) override { return step_.work; }

  Cmd Update(Model& model, const Msg& msg) override {
    if (const auto* key = KeyName(msg)) return IsQuitKey(*key) ? Cmd::Quit() : Cmd{};
    if (StoreWindowSize(model, msg)) {
      progress_.SetWidth(WidgetWidth(model.Width));
      return {};
    }
    if (const auto* result = std::get_if<ResultMsg>(&msg)) {
      if (result->err) return model.HandOver(NewErrorScreen(result->err->text));
      return tick();
    }
    if (std::holds_alternative<model::progressTickMsg>(msg)) {
      // Accumulated, not counted: ten steps give 0.9999999999999999, so the
      // bar ends on the eleventh tick.
      percent_ += kStep;
      if (percent_ < 1.0) return tick();
      percent_ = 1.0;
      auto done = NewDoneScreen();
      done->SetDoneText(step_.doneText);
      model.HandOver(std::move(done));
      return Cmd::Quit();
    }
    return {};
  }

  std::string View(Model&) override {
    return utils::Pad(styles::TitleStyle.Render(step_.title) + "\n\n" + progress_.ViewAs(percent_) + "\n\n" +
                      styles::HintStyle.Render("Press q to cancel"));
  }

 private:
  static Cmd tick() {
    return Cmd::Timer(kTickInterval, [](term::WallClock::time_point at) { return Msg{model::progressTickMsg{at}}; });
  }

  ProgressStep step_;
  widgets::Progress progress_;
  double percent_ = 0;
};

}  // namespace vexlat::tui::screens
