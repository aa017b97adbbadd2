#pragma once

#include <memory>
#include <string>

#include "internal/faces/process_end.hpp"
#include "internal/tui/screens/closing_screen.hpp"

namespace vexlat::tui::screens {

// Shows the text of the error that stopped a job until the user quits; a run
// that ends here ends with status 1, however it ends.
class ErrorScreen final : public ClosingScreen {
 public:
  explicit ErrorScreen(std::string message) : message_(std::move(message)) {}

  const std::string& message() const { return message_; }
  std::string View(Model& model) override;
  int ExitStatus() const override { return faces::Code(faces::ExitStatus::Failure); }

 private:
  std::string message_;
};

}  // namespace vexlat::tui::screens
