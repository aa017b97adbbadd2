#include "internal/app/headless_text.hpp"

#include <algorithm>
#include <cctype>

#include "internal/faces/texts.hpp"
#include "internal/term/printable.hpp"

namespace vexlat::app {
namespace {

// "2 s", or "1.4 s" for a jittered wait, rounded up to the tenth.
std::string secondsText(std::chrono::milliseconds wait) {
  const long long tenths = (wait.count() + 99) / 100;
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
  return text + " s";
}

// A proxy's address without the user name and password of its authority.
std::string withoutCredentials(std::string_view address) {
  const auto scheme = address.find("://");
  const std::size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
  const std::size_t end = std::min(address.find_first_of("/?#", start), address.size());
  const auto at = address.substr(start, end - start).rfind('@');
  if (at == std::string_view::npos) return std::string(address);
  return std::string(address.substr(0, start)) + std::string(address.substr(start + at + 1));
}

// libcurl's reading of no_proxy: "*", or names that the host is or ends in (after a ".").
bool bypassed(std::string_view host, std::string_view noProxy) {
  for (std::size_t at = 0; at <= noProxy.size();) {
    const auto comma = std::min(noProxy.find(',', at), noProxy.size());
    std::string_view entry = noProxy.substr(at, comma - at);
    entry.remove_prefix(std::min(entry.find_first_not_of(" \t"), entry.size()));
    entry = entry.substr(0, entry.find_last_not_of(" \t") + 1);
    if (entry.starts_with('.')) entry.remove_prefix(1);
    if (entry == "*") return true;
    if (!entry.empty() && (host == entry || (host.ends_with(entry) && host[host.size() - entry.size() - 1] == '.'))) {
      return true;
    }
    at = comma + 1;
  }
  return false;
}

std::string keyHint(const Error& failure, const HintContext& context) {
  std::string which = context.keyFromEnvironment ? "the key from VEXLAT_API_KEY" : "the key in vexlat.json";
  if (context.keyFromEnvironment && context.environmentKeyTrimmed) which += " (white space around it taken off)";
  if (context.keyEmpty) which += ", which is empty";
  std::string line = failure.httpStatus == 401
                         ? "hint: the service did not accept " + which
                         : "hint: " + which + " is not allowed this (check its access to the project)";
  if (context.environmentKeyEmpty && context.environmentKeyTrimmed) {
    line += "; VEXLAT_API_KEY is set but holds only white space, so it was not used";
  } else if (context.environmentKeyEmpty) {
    line += "; VEXLAT_API_KEY is set but empty (as from a missing CI secret), so it was not used";
  }
  return line + "\n";
}

std::string certificateHint(const HintContext& context) {
  if (context.trustStoreSet) {
    return "hint: the certificate is not trusted by SSL_CERT_FILE / SSL_CERT_DIR, which replace the system's trust "
           "store: check that they hold the CA that signed it\n";
  }
  return "hint: the certificate is not trusted by the system's trust store: point SSL_CERT_FILE (a file) or "
         "SSL_CERT_DIR (a folder) at the CA that signed it, such as a TLS-inspecting proxy's\n";
}

}  // namespace

HeadlessCheck headlessVersionCheck(const Result<service::VersionVerdict>& verdict) {
  if (!verdict) {
    return {.notice = "could not check for a newer release: " + errorLine(verdict.error().text), .failed = true, .goOn = true};
  }
  if (!verdict->differs) return {.goOn = true};
  HeadlessCheck check{.notice = faces::versionSentence(verdict->latest) + "\n", .goOn = !verdict->mandatory};
  if (verdict->mandatory) check.notice += std::string(faces::mandatorySentence) + "\n";
  return check;
}

std::string progressLine(std::size_t index, std::size_t count, std::string_view code) {
  return std::to_string(index) + "/" + std::to_string(count) + " " + term::Printable(code) + "\n";
}

std::string writtenLine(std::string_view path, bool nulEnded) {
  // The guard lets no control character into a path, so a NUL-ended one
  // cannot start a line of its own in a log either.
  if (nulEnded) return std::string(path) + '\0';
  return term::Printable(path) + "\n";
}

std::string summaryLine(std::size_t written, std::size_t unchanged) {
  const std::size_t count = written + unchanged;
  return std::to_string(count) + (count == 1 ? " language: " : " languages: ") + std::to_string(written) +
         " written, " + std::to_string(unchanged) + " unchanged\n";
}

std::string errorLine(std::string_view text) { return faces::shownErrorText(text) + "\n"; }

std::string configurationLine(std::string_view text) { return "vexlat.json: " + errorLine(text); }

std::string languageStep(std::string_view code, std::string_view target) {
  std::string step = term::Printable(code);
  if (!target.empty()) step += " (" + term::Printable(target) + ")";
  return step;
}

std::string retryLine(std::string_view step, const Error& failure, int nextAttempt, int maxAttempts,
                      std::chrono::milliseconds wait) {
  const std::string what = failure.kind == ErrorKind::HttpStatus ? std::to_string(failure.httpStatus)
                           : failure.reason.empty()              ? faces::shownErrorText(failure.text)
                                                                 : failure.reason;
  return std::string(step) + ": " + what + ", trying again in " + secondsText(wait) + " (attempt " +
         std::to_string(nextAttempt) + " of " + std::to_string(maxAttempts) + ")\n";
}

ChosenCodes chooseCodes(const std::vector<std::string>& asked, const std::vector<std::string>& known) {
  // Letter case aside, "-" and "_" alike: how people write a language's code.
  const auto loose = [](std::string_view code) {
    std::string folded;
    for (char c : code) folded += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
  };
  const auto addOnce = [](std::vector<std::string>& list, const std::string& code) {
    if (std::find(list.begin(), list.end(), code) == list.end()) list.push_back(code);
  };
  ChosenCodes chosen;
  for (const std::string& code : asked) {
    if (std::find(known.begin(), known.end(), code) != known.end()) {
      addOnce(chosen.codes, code);
      continue;
    }
    std::vector<std::string> matches;
    for (const std::string& candidate : known) {
      if (loose(candidate) == loose(code)) addOnce(matches, candidate);
    }
    if (matches.size() == 1) addOnce(chosen.codes, matches.front());
    else addOnce(matches.empty() ? chosen.unknown : chosen.ambiguous, code);
  }
  return chosen;
}

std::string unknownLanguagesLines(const ChosenCodes& chosen, const std::vector<std::string>& known) {
  std::string lines;
  for (const std::string& code : chosen.unknown) {
    lines += "-lang: vexlat.json lists no language " + term::Printable(code) + "\n";
  }
  for (const std::string& code : chosen.ambiguous) {
    lines += "-lang: " + term::Printable(code) + " matches more than one language of vexlat.json: write it as listed\n";
  }
  std::string list;
  for (const std::string& code : known) list += (list.empty() ? "" : ", ") + term::Printable(code);
  return lines + "the languages it lists: " + list + "\n";
}

EnvironmentKey environmentKey(const char* value) {
  if (value == nullptr) return {};
  std::string_view key(value);
  constexpr std::string_view space = " \t\r\n\v\f";
  key.remove_prefix(std::min(key.find_first_not_of(space), key.size()));
  key = key.substr(0, key.find_last_not_of(space) + 1);
  return {.key = std::string(key), .set = true, .trimmed = key.size() != std::string_view(value).size()};
}

std::optional<EnvironmentProxy> proxyFor(std::string_view host,
                                         const std::function<const char*(const char*)>& environment) {
  for (const char* name : {"no_proxy", "NO_PROXY"}) {
    const char* value = environment(name);
    if (value != nullptr && *value != '\0') {
      if (bypassed(host, value)) return std::nullopt;
      break;
    }
  }
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    const char* value = environment(name);
    if (value != nullptr && *value != '\0') return EnvironmentProxy{withoutCredentials(value), name};
  }
  return std::nullopt;
}

std::string_view hostOf(std::string_view address) {
  const auto scheme = address.find("://");
  if (scheme != std::string_view::npos) address.remove_prefix(scheme + 3);
  address = address.substr(0, address.find_first_of("/?#"));
  if (const auto at = address.rfind('@'); at != std::string_view::npos) address.remove_prefix(at + 1);
  if (address.starts_with('[')) return address.substr(1, address.find(']') - 1);
  return address.substr(0, address.find(':'));
}

std::string failureLines(std::string_view step, const Error& failure, const HintContext& context) {
  std::string lines = step.empty() ? errorLine(failure.text) : std::string(step) + ": " + errorLine(failure.text);
  const bool keyRefused =
      failure.kind == ErrorKind::HttpStatus && (failure.httpStatus == 401 || failure.httpStatus == 403);
  if (keyRefused) lines += keyHint(failure, context);
  if (failure.kind == ErrorKind::Certificate) lines += certificateHint(context);
  const bool fromTheTransfer = !failure.reason.empty() || failure.kind == ErrorKind::Certificate;
  if (fromTheTransfer && !context.proxy.empty()) {
    lines += "hint: the request went through the proxy " + term::Printable(context.proxy) + " (from " +
             context.proxyVariable + "): check that it is reachable and lets the service through, or name the "
             "service's host in no_proxy\n";
  }
  if (failure.kind == ErrorKind::Unreadable) {
    lines += "hint: the answer was not the service's JSON: a proxy, captive portal or maintenance page may have "
             "answered\n";
  }
  return lines;
}

}  // namespace vexlat::app
