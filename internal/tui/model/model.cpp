/*
 * Passes the runtime's calls to the current screen and puts off destroying replaced ones.
 */
#include "internal/tui/model/model.hpp"

#include <utility>

namespace vexlat::tui::model {

Model::Model(std::unique_ptr<model::Screen> first) : screen_(std::move(first)) {}

Cmd Model::HandOver(std::unique_ptr<model::Screen> next) {
  replaced_.push_back(std::exchange(screen_, std::move(next)));
  return screen_->Init(*this);
}

Cmd Model::Init() { return screen_->Init(*this); }

Cmd Model::Update(const Msg& msg) {
  Cmd cmd = screen_->Update(*this, msg);
  // The screen's own Update has returned by now, so no running method loses its object.
  replaced_.clear();
  return cmd;
}

std::string Model::View() { return screen_->View(*this); }

int Model::ExitStatus() { return screen_->ExitStatus(); }

}  // namespace vexlat::tui::model
