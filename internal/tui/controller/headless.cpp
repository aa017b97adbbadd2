#include "internal/tui/controller/headless.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "internal/core/conf/conf.hpp"
#include "internal/core/service/service.hpp"
#include "internal/tui/controller/headless_text.hpp"
#include "internal/tui/controller/stop_signals.hpp"
#include "internal/tui/screens/version_check.hpp"

namespace vexlat::tui::controller {
namespace {

std::unexpected<Error> cannotWrite(int fd, int error) {
  return Fail(std::string("Cannot write to ") + (fd == STDOUT_FILENO ? "standard output" : "standard error") + ": " +
              std::strerror(error));
}

// Writes all of `text` to `fd`; straight to the descriptor, so nothing waits
// in a buffer when a signal ends the process.
Status writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return cannotWrite(fd, errno);
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// A standard descriptor that was not open would be taken by the first file or
// connection the pull opens, and the report would be written into it: each
// missing one is held by /dev/null. True when standard output was open.
bool holdStandardDescriptors() {
  bool outputOpen = true;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) outputOpen = false;
    ::open("/dev/null", O_RDWR);  // the lowest free descriptor: this one, as those below are open
  }
  return outputOpen;
}

// Standard error is where the reasons go: if it is gone too, the status still tells.
void tell(std::string_view text) { (void)writeAll(STDERR_FILENO, text); }

int failure(std::string_view text) {
  tell(errorLine(text));
  return 1;
}

}  // namespace

int RunHeadlessPull() {
  InstallStopSignals();
  const bool outputOpen = holdStandardDescriptors();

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

  const auto check = headlessVersionCheck(screens::versionCheckResult(service::GetLatestVersion()));
  tell(check.notice);
  if (!check.goOn) return 1;

  service::PullReport report;
  if (isatty(STDERR_FILENO)) {
    report.Progress = [](std::size_t index, std::size_t count, std::string_view code) {
      tell(progressLine(index, count, code));
    };
  }
  // A reader that went away ends the pull: no one learns of later files.
  report.Written = [outputOpen](std::string_view path) -> Status {
    if (!outputOpen) return cannotWrite(STDOUT_FILENO, EBADF);
    return writeAll(STDOUT_FILENO, writtenLine(path));
  };
  if (auto pulled = service::Pull(report); !pulled) return failure(pulled.error().text);
  return 0;
}

}  // namespace vexlat::tui::controller
