#include "internal/app/headless.hpp"

#include <cstdlib>
#include <string_view>

#include "internal/app/headless_text.hpp"
#include "internal/app/standard_streams.hpp"
#include "internal/app/stop_signals.hpp"
#include "internal/core/conf/conf.hpp"
#include "internal/core/service/service.hpp"
#include "internal/tui/texts.hpp"

namespace vexlat::app {
namespace {

// Standard error is where the reasons go: if it is gone too, the status still tells.
void tell(std::string_view text) { (void)WriteTo(Stream::Error, text); }

int failure(std::string_view text) {
  tell(errorLine(text));
  return 1;
}

}  // namespace

int RunHeadlessPull() {
  InstallStopSignals();
  const bool outputOpen = HoldStandardStreams();

  auto exists = conf::ConfExists();
  if (!exists) return failure(exists.error().text);
  if (!*exists) {
    tell(noConfigurationLine);
    return 1;
  }
  // The file is read first, so that the key from the environment replaces its
  // key rather than starting a record of its own.
  if (auto config = conf::Instance(); !config) return failure(config.error().text);
  if (const char* key = std::getenv("VEXLAT_API_KEY"); key != nullptr && *key != '\0') conf::SetApiKey(key);

  const auto check = headlessVersionCheck(tui::texts::versionCheckResult(service::GetLatestVersion()));
  tell(check.notice);
  if (!check.goOn) return 1;

  service::PullReport report;
  if (IsTerminal(Stream::Error)) {
    report.Progress = [](std::size_t index, std::size_t count, std::string_view code) {
      tell(progressLine(index, count, code));
    };
  }
  // A reader that went away ends the pull: no one learns of later files.
  // Standard output lists only the files written, for a script to act on.
  std::size_t written = 0;
  std::size_t unchanged = 0;
  report.Written = [outputOpen, &written](std::string_view path) -> Status {
    if (!outputOpen) return StreamWasClosed(Stream::Output);
    ++written;
    return WriteTo(Stream::Output, writtenLine(path));
  };
  report.Unchanged = [&unchanged](std::string_view) -> Status {
    ++unchanged;
    return {};
  };
  if (auto pulled = service::Pull(report); !pulled) return failure(pulled.error().text);
  tell(summaryLine(written, unchanged));
  return 0;
}

}  // namespace vexlat::app
