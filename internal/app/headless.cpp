#include "internal/app/headless.hpp"

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "internal/app/headless_text.hpp"
#include "internal/app/heap.hpp"
#include "internal/app/secrets.hpp"
#include "internal/app/standard_streams.hpp"
#include "internal/app/stop_signals.hpp"
#include "internal/core/conf/conf.hpp"
#include "internal/core/network/proxy_environment.hpp"
#include "internal/core/service/service.hpp"
#include "internal/tui/texts.hpp"

namespace vexlat::app {
namespace {

// Standard error is where the reasons go: if it is gone too, the status still tells.
void tell(std::string_view text) { (void)WriteTo(Stream::Error, text); }

const char* fromEnvironment(const char* name) { return std::getenv(name); }

// The proxy libcurl will take for the service, if the environment names one.
std::optional<network::EnvironmentProxy> environmentProxy() {
  return network::ProxyFor(network::HostOf(network::BaseURL), fromEnvironment);
}

int failure(std::string_view text) {
  tell(errorLine(text));
  return 1;
}

bool setInEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// What the hints may say of this run: where the key came from, the trust store, the proxy.
HintContext hintContext(bool keyFromEnvironment, const std::string& key) {
  const char* environmentKey = std::getenv("VEXLAT_API_KEY");
  HintContext context{.keyFromEnvironment = keyFromEnvironment,
                      .environmentKeyEmpty = environmentKey != nullptr && *environmentKey == '\0',
                      .keyEmpty = key.empty(),
                      .trustStoreSet = setInEnvironment("SSL_CERT_FILE") || setInEnvironment("SSL_CERT_DIR")};
  if (auto proxy = environmentProxy()) {
    context.proxy = network::WithoutUserInformation(proxy->address);
    context.proxyVariable = std::move(proxy->variable);
  }
  return context;
}

}  // namespace

int RunHeadlessPull(const HeadlessOptions& options) {
  HideSecrets();
  InstallStopSignals();
  KeepFreedHeap();
  const bool outputOpen = HoldStandardStreams();

  auto exists = conf::ConfExists();
  if (!exists) return failure(exists.error().text);
  if (!*exists) {
    tell(noConfigurationLine);
    return 1;
  }
  // The file is read first, so that the key from the environment replaces its
  // key rather than starting a record of its own.
  auto config = conf::Instance();
  if (!config) return failure(config.error().text);
  const char* key = std::getenv("VEXLAT_API_KEY");
  const bool keyFromEnvironment = key != nullptr && *key != '\0';
  if (keyFromEnvironment) conf::SetApiKey(key);
  const conf::Conf& conf = **config;

  // A pull that writes nothing because nothing is listed must not pass for a good one.
  if (!conf.Languages || conf.Languages->empty()) {
    tell(noLanguagesLine);
    return 1;
  }
  std::vector<std::string> known;
  for (const auto& language : *conf.Languages) known.push_back(language.Code);
  if (const auto unknown = unknownCodes(options.languages, known); !unknown.empty()) {
    tell(unknownLanguagesLines(unknown, known));
    return 2;
  }
  const HintContext hints = hintContext(keyFromEnvironment, conf.ApiKey);
  // An address libcurl cannot read fails every request alike: no request is made, none is retried.
  if (auto proxy = environmentProxy()) {
    if (auto usable = network::CheckProxyAddress(proxy->address); !usable) {
      tell(unusableProxyLines(proxy->variable, usable.error()));
      return 1;
    }
  }

  const network::RetryPolicy retry{.retries = options.retries};
  const std::chrono::milliseconds timeout = std::chrono::seconds(options.timeoutSeconds);
  network::Attempts checkAttempts{.policy = retry, .timeout = timeout};
  checkAttempts.onRetry = [](const Error& failure, int next, int most, std::chrono::milliseconds wait) {
    tell(retryLine(versionCheckStep, failure, next, most, wait));
  };
  const auto check = headlessVersionCheck(tui::texts::versionCheckResult(service::GetLatestVersion(checkAttempts)));
  tell(check.notice);
  if (!check.goOn) return 1;

  // The step under way, for the line of a failure.
  std::string code;
  std::string step;
  service::PullReport report;
  report.Progress = [&code, &step, watched = IsTerminal(Stream::Error)](std::size_t index, std::size_t count,
                                                                        std::string_view language) {
    code = language;
    step = languageStep(language);
    if (watched) tell(progressLine(index, count, language));
  };
  report.Placed = [&code, &step](std::string_view path) { step = languageStep(code, path); };
  report.Retrying = [](std::string_view language, const Error& failure, int next, int most,
                       std::chrono::milliseconds wait) {
    tell(retryLine(languageStep(language), failure, next, most, wait));
  };
  // A reader that went away ends the pull: no one learns of later files. That
  // failure is the output's, not the language's: its line names no step.
  // Standard output lists only the files written, for a script to act on.
  std::size_t written = 0;
  std::size_t unchanged = 0;
  report.Written = [outputOpen, &step, &written](std::string_view path) -> Status {
    ++written;
    Status told = outputOpen ? WriteTo(Stream::Output, writtenLine(path)) : StreamWasClosed(Stream::Output);
    if (!told) step.clear();
    return told;
  };
  report.Unchanged = [&unchanged](std::string_view) -> Status {
    ++unchanged;
    return {};
  };
  // Many at once, the step under way is not the failure's: the pull names the failed language.
  report.Failing = [&step](std::string_view language, std::string_view path) {
    step = language.empty() ? "" : languageStep(language, path);
  };
  const service::PullOptions pullOptions{.languages = options.languages,
                                         .retry = retry,
                                         .timeout = timeout,
                                         .dryRun = options.dryRun,
                                         .jobs = options.jobs};
  if (auto pulled = service::Pull(pullOptions, report); !pulled) {
    tell(failureLines(step, pulled.error(), hints));
    return 1;
  }
  // A dry run wrote nothing and compared nothing: it has no count to give.
  if (!options.dryRun) tell(summaryLine(written, unchanged));
  return 0;
}

}  // namespace vexlat::app
