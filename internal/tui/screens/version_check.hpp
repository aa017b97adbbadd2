#pragma once

#include <memory>
#include <string>

#include "internal/core/domain/records.hpp"
#include "internal/core/error.hpp"
#include "internal/tui/screens/common.hpp"

namespace vexlat::tui::screens {

// Asks the service for the latest release and tells the user when it differs
// from ours; a mandatory one keeps the user here until they quit.
class VersionCheckScreen final : public Screen {
 public:
  std::string Message;           // the notice; empty while checking and when none is needed
  bool MandatoryUpdate = false;  // the notice is for a mandatory release

  // The screen to hand over to when the user may go on (the menu).
  void SetNext(std::unique_ptr<Screen> next) { next_ = std::move(next); }

  Cmd Init(Model& model) override;
  Cmd Update(Model& model, const Msg& msg) override;
  std::string View(Model& model) override;

 private:
  Cmd goOn(Model& model);

  std::unique_ptr<Screen> next_;
};

// The message of the check's result: the service's verdict on our release.
model::versionCheckMsg versionCheckResult(Result<domain::Version> latest);

// The notice for `latest`, with the upgrade command already styled.
std::string versionNotice(const domain::Version& latest, bool mandatory);

}  // namespace vexlat::tui::screens
