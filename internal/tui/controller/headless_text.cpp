/*
 * Turns the headless pull's results into newline-terminated text, and the version check also into
 * a decision whether to go on.
 */
#include "internal/tui/controller/headless_text.hpp"

#include "internal/term/printable.hpp"
#include "internal/tui/texts.hpp"

namespace vexlat::tui::controller {

HeadlessCheck headlessVersionCheck(const model::versionCheckMsg& result) {
  if (result.err) return {errorLine(result.err->text), false};
  // The mandatory flag counts only when there is a version to show; otherwise the notice is empty
  // and the pull goes on.
  if (!result.shouldShowMessage || !result.latestVersion) return {"", true};
  HeadlessCheck check{texts::versionSentence(*result.latestVersion) + "\n", !result.mandatoryUpdate};
  if (result.mandatoryUpdate) check.notice += std::string(texts::mandatorySentence) + "\n";
  return check;
}

std::string progressLine(std::size_t index, std::size_t count, std::string_view code) {
  return std::to_string(index) + "/" + std::to_string(count) + " " + term::Printable(code) + "\n";
}

std::string writtenLine(std::string_view path) { return term::Printable(path) + "\n"; }

std::string errorLine(std::string_view text) { return texts::shownErrorText(text) + "\n"; }

}  // namespace vexlat::tui::controller
