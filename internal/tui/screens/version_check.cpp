#include "internal/tui/screens/version_check.hpp"

#include "internal/core/service/service.hpp"
#include "internal/tui/screens/error.hpp"
#include "internal/tui/styles/styles.hpp"
#include "internal/tui/utils/utils.hpp"
#include "internal/version.hpp"

namespace vexlat::tui::screens {
namespace {

std::string parenthesised(const domain::Version& v) {
  return "(v" + std::to_string(v.Major) + "," + std::to_string(v.Minor) + "," + std::to_string(v.Patch) + ")";
}

}  // namespace

std::unique_ptr<VersionCheckScreen> NewVersionCheckScreen() { return std::make_unique<VersionCheckScreen>(); }

model::versionCheckMsg versionCheckResult(Result<domain::Version> latest) {
  model::versionCheckMsg msg;
  if (!latest) {
    msg.err = latest.error();
    return msg;
  }
  msg.shouldShowMessage = latest->Major != CurrentVersion.Major || latest->Minor != CurrentVersion.Minor ||
                          latest->Patch != CurrentVersion.Patch;
  msg.mandatoryUpdate = latest->Mandatory;
  msg.latestVersion = *latest;
  return msg;
}

Cmd getLatestVersion() {
  return Cmd::Run([]() -> std::optional<Msg> { return Msg{versionCheckResult(service::GetLatestVersion())}; });
}

std::string versionSentence(const domain::Version& latest) {
  return "A new version of vexlat is available " + parenthesised(latest) + ". Current version is " +
         parenthesised(CurrentVersion) + " Please update to the latest version.";
}

std::string versionNotice(const domain::Version& latest, bool mandatory) {
  std::string notice = versionSentence(latest);
  if (mandatory) notice += "\n\n" + std::string(mandatorySentence);
  notice += "\n\nTo updata run: " + styles::CommandStyle.Render("'brew upgrade Korvanta/tap/vexlat'");
  return notice;
}

Cmd VersionCheckScreen::Init(Model&) { return getLatestVersion(); }

Cmd VersionCheckScreen::goOn(Model& model) {
  if (!next_) return {};
  return model.HandOver(std::move(next_));
}

Cmd VersionCheckScreen::Update(Model& model, const Msg& msg) {
  if (const auto* key = KeyName(msg)) {
    if (IsQuitKey(*key)) return Cmd::Quit();
    // Enter does not wait for the check: only a reported mandatory update holds the user.
    if (*key == "enter" && !MandatoryUpdate) return goOn(model);
    return {};
  }
  if (StoreWindowSize(model, msg)) return {};
  if (const auto* result = std::get_if<model::versionCheckMsg>(&msg)) {
    if (result->err) return model.HandOver(NewErrorScreen(result->err->text));
    if (!result->shouldShowMessage || !result->latestVersion) return goOn(model);
    Message = versionNotice(*result->latestVersion, result->mandatoryUpdate);
    MandatoryUpdate = result->mandatoryUpdate;
  }
  return {};
}

std::string VersionCheckScreen::View(Model&) {
  if (Message.empty()) return utils::Pad("");
  const std::string_view hint =
      MandatoryUpdate ? "Press q/ctrl+c/esc to exit" : "Press Enter to continue or q/ctrl+c/esc to exit";
  return utils::Pad(styles::SuccessStyle.Render(Message) + "\n\n" + styles::HintStyle.Render(hint));
}

}  // namespace vexlat::tui::screens
