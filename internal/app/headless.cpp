#include "internal/app/headless.hpp"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "internal/app/headless_text.hpp"
#include "internal/app/heap.hpp"
#include "internal/app/secrets.hpp"
#include "internal/app/standard_streams.hpp"
#include "internal/app/stop_signals.hpp"
#include "internal/core/conf/conf.hpp"
#include "internal/core/domain/quoted.hpp"
#include "internal/core/network/proxy_environment.hpp"
#include "internal/core/service/service.hpp"
#include "internal/faces/process_end.hpp"
#include "internal/version.hpp"

namespace vexlat::app {
namespace {

// Standard error is where the reasons go: if it is gone too, the status still tells.
void tell(std::string_view text) { (void)WriteTo(Stream::Error, text); }

constexpr int kOk = faces::Code(faces::ExitStatus::Ok);
constexpr int kFailure = faces::Code(faces::ExitStatus::Failure);
constexpr int kUsage = faces::Code(faces::ExitStatus::Usage);

const char* fromEnvironment(const char* name) { return std::getenv(name); }

// The proxy libcurl will take for the service, if the environment names one.
std::optional<network::EnvironmentProxy> environmentProxy() {
  return network::ProxyFor(network::HostOf(network::BaseURL), fromEnvironment);
}

int failure(std::string_view text) {
  tell(errorLine(text));
  return kFailure;
}

// -C: each folder entered from the one before, as `git -C` and `make -C` do.
Status enterFolders(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    std::error_code failed;
    std::filesystem::current_path(std::filesystem::path(std::u8string(folder.begin(), folder.end())), failed);
    if (failed) return Fail("-C: cannot change to " + domain::Quoted(folder) + ": " + failed.message());
  }
  return {};
}

bool setInEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// What the hints may say of this run: where the key came from, the trust store, the proxy.
HintContext hintContext(const EnvironmentKey& keyGiven, const std::string& key) {
  HintContext context{.keyFromEnvironment = !keyGiven.key.empty(),
                      .environmentKeyEmpty = keyGiven.set && keyGiven.key.empty(),
                      .environmentKeyTrimmed = keyGiven.trimmed,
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
  if (auto entered = enterFolders(options.folders); !entered) return failure(entered.error().text);
  // -q: what is not a failure, a hint or an update notice is not said.
  const auto note = [quiet = options.quiet](std::string_view text) {
    if (!quiet) tell(text);
  };

  auto exists = conf::ConfExists();
  if (!exists) {
    tell(configurationLine(exists.error().text));
    return kFailure;
  }
  if (!*exists) {
    tell(noConfigurationLine);
    return kFailure;
  }
  // The file is read first, so that the key from the environment replaces its
  // key rather than starting a record of its own.
  auto config = conf::Instance();
  if (!config) {
    tell(configurationLine(config.error().text));
    return kFailure;
  }
  const EnvironmentKey keyGiven = environmentKey(std::getenv("VEXLAT_API_KEY"));
  if (!keyGiven.key.empty()) conf::SetApiKey(keyGiven.key);
  const conf::Conf& conf = **config;

  // A pull that writes nothing because nothing is listed must not pass for a good one.
  if (!conf.Languages || conf.Languages->empty()) {
    tell(noLanguagesLine);
    return kFailure;
  }
  std::vector<std::string> known;
  for (const auto& language : *conf.Languages) known.push_back(language.Code);
  const ChosenCodes chosen = chooseCodes(options.languages, known);
  if (!chosen.unknown.empty() || !chosen.ambiguous.empty()) {
    tell(unknownLanguagesLines(chosen, known));
    return kUsage;
  }
  const HintContext hints = hintContext(keyGiven, conf.ApiKey);
  // An address libcurl cannot read fails every request alike: no request is made, none is retried.
  if (auto proxy = environmentProxy()) {
    if (auto usable = network::CheckProxyAddress(proxy->address); !usable) {
      tell(unusableProxyLines(proxy->variable, usable.error()));
      return kFailure;
    }
  }

  const network::RetryPolicy retry{.retries = options.retries};
  const std::chrono::milliseconds timeout = std::chrono::seconds(options.timeoutSeconds);
  network::Attempts checkAttempts{.policy = retry, .timeout = timeout};
  checkAttempts.onRetry = [&note](const Error& failure, int next, int most, std::chrono::milliseconds wait) {
    note(retryLine(versionCheckStep, failure, next, most, wait));
  };
  const auto check =
      headlessVersionCheck(service::JudgeVersion(service::GetLatestVersion(checkAttempts), CurrentVersion));
  if (check.failed) note(check.notice);
  else tell(check.notice);
  if (!check.goOn) return kFailure;

  // The step under way, for the line of a failure.
  std::string code;
  std::string step;
  service::PullReport report;
  report.Progress = [&code, &step, watched = IsTerminal(Stream::Error) && !options.quiet](
                        std::size_t index, std::size_t count, std::string_view language) {
    code = language;
    step = languageStep(language);
    if (watched) tell(progressLine(index, count, language));
  };
  report.Placed = [&code, &step](std::string_view path) { step = languageStep(code, path); };
  report.Retrying = [&note](std::string_view language, const Error& failure, int next, int most,
                            std::chrono::milliseconds wait) {
    note(retryLine(languageStep(language), failure, next, most, wait));
  };
  // A reader that went away ends the pull: no one learns of later files. That
  // failure is the output's, not the language's: its line names no step.
  // Standard output lists only the files written, for a script to act on.
  std::size_t written = 0;
  std::size_t unchanged = 0;
  report.Written = [outputOpen, &step, &written, nulEnded = options.nulEnded](std::string_view path) -> Status {
    ++written;
    Status told = outputOpen ? WriteTo(Stream::Output, writtenLine(path, nulEnded)) : StreamWasClosed(Stream::Output);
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
  const service::PullOptions pullOptions{.languages = chosen.codes,
                                         .retry = retry,
                                         .timeout = timeout,
                                         .dryRun = options.dryRun,
                                         .jobs = options.jobs};
  if (auto pulled = service::Pull(pullOptions, report); !pulled) {
    tell(failureLines(step, pulled.error(), hints));
    return kFailure;
  }
  // A dry run wrote nothing and compared nothing: it has no count to give.
  if (!options.dryRun) note(summaryLine(written, unchanged));
  return kOk;
}

}  // namespace vexlat::app
