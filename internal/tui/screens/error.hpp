#pragma once

#include <memory>
#include <string>

#include "internal/tui/screens/closing_screen.hpp"

namespace vexlat::tui::screens {

// Shows the text of the error that stopped a job until the user quits.
class ErrorScreen final : public ClosingScreen {
 public:
  explicit ErrorScreen(std::string message) : message_(std::move(message)) {}

  const std::string& message() const { return message_; }
  std::string View(Model& model) override;

 private:
  std::string message_;
};

std::unique_ptr<ErrorScreen> NewErrorScreen(std::string message);

}  // namespace vexlat::tui::screens
