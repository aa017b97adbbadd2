#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "internal/term/model.hpp"
#include "internal/tui/model/messages.hpp"

namespace vexlat::tui::model {

class Model;

// What every screen implements. All three run on the runtime's loop only.
class Screen {
 public:
  virtual ~Screen() = default;
  virtual Cmd Init(Model& model) = 0;
  virtual Cmd Update(Model& model, const Msg& msg) = 0;
  virtual std::string View(Model& model) = 0;
  // The exit status of a run that ends on this screen (a quit key or SIGTERM):
  // 0, unless the screen shows a failure.
  virtual int ExitStatus() const { return 0; }
};

// The one value the runtime drives: it forwards every call to the current screen.
// (Update returns only the command: the runtime keeps driving this same object.)
class Model final : public term::Model<Msg> {
 public:
  explicit Model(std::unique_ptr<model::Screen> first);

  std::int64_t Width = 0;   // columns of the last window-size message, 0 before it
  std::int64_t Height = 0;  // rows, likewise

  // The current screen.
  model::Screen& Screen() const { return *screen_; }

  // Makes `next` current and returns its Init command. The screen it replaces
  // stays alive until the Update in progress has returned, since that Update is
  // usually the replaced screen's own.
  Cmd HandOver(std::unique_ptr<model::Screen> next);

  Cmd Init() override;
  Cmd Update(const Msg& msg) override;
  std::string View() override;
  int ExitStatus() override;

 private:
  std::unique_ptr<model::Screen> screen_;
  std::vector<std::unique_ptr<model::Screen>> replaced_;
};

}  // namespace vexlat::tui::model
