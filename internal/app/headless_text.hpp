#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/core/service/service.hpp"

// The lines that the pull without the interface writes: the screens' own
// texts, as plain lines for a script's log, and what only a log needs (the
// step that failed, retries, hints). Each line that holds outside bytes is
// written through the one printer (term::Printable) whole, so that no CI
// marker forms where two pieces meet and no secret shows.
namespace vexlat::app {

// What the version check's result means for the pull: the lines for standard
// error (the notice's sentences, or a warning that it failed) and whether the
// pull goes on: only a mandatory update stops it.
struct HeadlessCheck {
  std::string notice = {};
  bool failed = false;  // the notice is only the warning that the check failed
  bool goOn = false;
};
HeadlessCheck headlessVersionCheck(const Result<service::VersionVerdict>& verdict);

// "3/12 fr": the language about to be requested, for a person watching.
std::string progressLine(std::size_t index, std::size_t count, std::string_view code);

// The path of a file written, as one line that cannot drive a terminal; or,
// `nulEnded` (-z), as it is on disk, ended by a NUL byte, for xargs -0.
std::string writtenLine(std::string_view path, bool nulEnded = false);

// Standard error's last line after a pull that succeeded:
// "4 languages: 1 written, 3 unchanged".
std::string summaryLine(std::size_t written, std::size_t unchanged);

// An error as the error screen shows its text.
std::string errorLine(std::string_view text);

// Standard error's line when vexlat.json cannot be told apart, read or decoded:
// the file named, then the reason.
std::string configurationLine(std::string_view text);

// Standard error's line when the folder holds no configuration.
inline constexpr std::string_view noConfigurationLine =
    "No vexlat.json in this folder: run vexlat here to set it up\n";

// Standard error's line when vexlat.json lists no language: there is nothing to pull.
inline constexpr std::string_view noLanguagesLine =
    "vexlat.json lists no languages, so there is nothing to pull: run vexlat here to choose them\n";

// The step named in the version check's retry lines.
inline constexpr std::string_view versionCheckStep = "version check";

// A language's step: "fr", and once its file is placed, "fr (locales/fr.json)".
std::string languageStep(std::string_view code, std::string_view target = {});

// "fr: 503, trying again in 2 s (attempt 2 of 4)": the status, or a transport
// failure's short reason.
std::string retryLine(std::string_view step, const Error& failure, int nextAttempt, int maxAttempts,
                      std::chrono::milliseconds wait);

// The languages -lang asked for, as vexlat.json spells them, each once: a code
// as written, else the one code that matches it letter case aside and with
// "-" and "_" alike ("pt_br" for "pt-BR").
struct ChosenCodes {
  std::vector<std::string> codes = {};      // in the order asked
  std::vector<std::string> unknown = {};    // as asked: no code matches
  std::vector<std::string> ambiguous = {};  // as asked: more than one code matches, none exactly
};
ChosenCodes chooseCodes(const std::vector<std::string>& asked, const std::vector<std::string>& known);

// The lines for codes that vexlat.json lacks or that match more than one of
// its codes, naming the ones it has.
std::string unknownLanguagesLines(const ChosenCodes& chosen, const std::vector<std::string>& known);

// VEXLAT_API_KEY as the pull uses it: without the white space around it (a
// secret file's final line break), used only when something is left.
struct EnvironmentKey {
  std::string key = {};
  bool set = false;      // the variable is set, even if empty
  bool trimmed = false;  // white space was taken off around it
};
EnvironmentKey environmentKey(const char* value);

// What the hints may say of the run's settings (never the key itself).
struct HintContext {
  bool keyFromEnvironment = false;   // VEXLAT_API_KEY was set and not empty, and used
  bool environmentKeyEmpty = false;  // VEXLAT_API_KEY was set but empty, so not used
  bool environmentKeyTrimmed = false;  // VEXLAT_API_KEY had white space around it, taken off
  bool keyEmpty = false;             // the key used is empty
  bool trustStoreSet = false;        // SSL_CERT_FILE or SSL_CERT_DIR is set
  std::string proxy = {};            // the proxy the environment names for the service, no credentials
  std::string proxyVariable = {};    // the variable that names it
};

// A failure of the pull: "<step>: <error text>", then what may help, one
// "hint: " line each. An empty step leaves the error's line alone.
std::string failureLines(std::string_view step, const Error& failure, const HintContext& context);

// A proxy address in `variable` that libcurl cannot use, found before the
// first request: libcurl's reason and a hint to percent-encode the user name
// and password. The address itself is not written: it holds the password.
std::string unusableProxyLines(std::string_view variable, const Error& why);

}  // namespace vexlat::app
