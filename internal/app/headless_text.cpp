#include "internal/app/headless_text.hpp"

#include "internal/term/printable.hpp"
#include "internal/tui/texts.hpp"

namespace vexlat::app {

HeadlessCheck headlessVersionCheck(const tui::model::versionCheckMsg& result) {
  if (result.err) return {errorLine(result.err->text), false};
  if (!result.shouldShowMessage || !result.latestVersion) return {"", true};
  HeadlessCheck check{tui::texts::versionSentence(*result.latestVersion) + "\n", !result.mandatoryUpdate};
  if (result.mandatoryUpdate) check.notice += std::string(tui::texts::mandatorySentence) + "\n";
  return check;
}

std::string progressLine(std::size_t index, std::size_t count, std::string_view code) {
  return std::to_string(index) + "/" + std::to_string(count) + " " + term::Printable(code) + "\n";
}

std::string writtenLine(std::string_view path) { return term::Printable(path) + "\n"; }

std::string summaryLine(std::size_t written, std::size_t unchanged) {
  const std::size_t count = written + unchanged;
  return std::to_string(count) + (count == 1 ? " language: " : " languages: ") + std::to_string(written) +
         " written, " + std::to_string(unchanged) + " unchanged\n";
}

std::string errorLine(std::string_view text) { return tui::texts::shownErrorText(text) + "\n"; }

}  // namespace vexlat::app
