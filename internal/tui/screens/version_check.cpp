/*
 * Checks the latest release when the screen opens and decides whether the user sees a notice or
 * goes straight on. Init starts the fetch, versionCheckResult turns its outcome into a message,
 * and Update acts on that message. The screen to follow is set beforehand and held in next_, which
 * goOn hands over.
 */
#include "internal/tui/screens/version_check.hpp"

#include <string_view>

#include "internal/core/service/service.hpp"
#include "internal/faces/texts.hpp"
#include "internal/tui/screens/error.hpp"
#include "internal/tui/screens/steps.hpp"
#include "internal/tui/styles/styles.hpp"
#include "internal/tui/utils/utils.hpp"
#include "internal/version.hpp"

namespace vexlat::tui::screens {

std::unique_ptr<VersionCheckScreen> NewVersionCheckScreen() { return std::make_unique<VersionCheckScreen>(); }

model::versionCheckMsg versionCheckResult(Result<domain::Version> latest) {
  model::versionCheckMsg msg;
  auto verdict = service::JudgeVersion(std::move(latest), CurrentVersion);
  if (!verdict) {
    // On an error the other fields keep their defaults; Update tests err first and does not read
    // them.
    msg.err = std::move(verdict.error());
    return msg;
  }
  msg.latestVersion = verdict->latest;
  msg.shouldShowMessage = verdict->differs;
  msg.mandatoryUpdate = verdict->mandatory;
  return msg;
}

Cmd getLatestVersion() {
  return Cmd::Run([]() -> std::optional<Msg> { return Msg{versionCheckResult(service::GetLatestVersion())}; });
}

std::string versionNotice(const domain::Version& latest, bool mandatory) {
  std::string notice = faces::versionSentence(latest);
  // The extra sentence goes with the state in which Enter no longer leads on.
  if (mandatory) notice += "\n\n" + std::string(faces::mandatorySentence);
  notice += "\n\nTo updata run: " + styles::CommandStyle.Render("'brew upgrade Korvanta/tap/vexlat'");
  return notice;
}

Cmd VersionCheckScreen::Init(Model&) { return getLatestVersion(); }

Cmd VersionCheckScreen::goOn(Model& model) {
  // The hand-over moves next_ out, so it can happen only once; with nothing held, the call does
  // nothing.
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
    // With no notice to show, the next screen opens without a key press.
    if (!result->shouldShowMessage || !result->latestVersion) return goOn(model);
    Message = versionNotice(*result->latestVersion, result->mandatoryUpdate);
    // From here on Enter is refused if the update is mandatory, and only the quit keys work.
    MandatoryUpdate = result->mandatoryUpdate;
  }
  return {};
}

std::string VersionCheckScreen::View(Model&) {
  // Until a notice arrives the screen stays blank, without even the key hint.
  if (Message.empty()) return utils::Pad("");
  const std::string_view hint =
      MandatoryUpdate ? "Press q/ctrl+c/esc to exit" : "Press Enter to continue or q/ctrl+c/esc to exit";
  return utils::Pad(styles::SuccessStyle.Render(Message) + "\n\n" + styles::HintStyle.Render(hint));
}

}  // namespace vexlat::tui::screens
