/*
 * Builds the lines that a pull without screens puts out, and makes two decisions for it: which
 * configured languages the asked codes mean, and what key the environment supplies. Functions
 * return strings or small structs and print nothing themselves. In most lines a code or path is
 * printed alone first, which escapes a line break inside it, and the joined line then goes through
 * shown, which sees what forms where pieces meet. failureLines picks its hints by the error's
 * kind, status and reason, with helpers for the key and certificate cases.
 */
#include "internal/app/headless_text.hpp"

#include <algorithm>
#include <cctype>

#include "internal/faces/texts.hpp"
#include "internal/term/printable.hpp"

namespace vexlat::app {
namespace {

// "2 s", or "1.4 s" for a jittered wait, rounded up to the tenth.
std::string secondsText(std::chrono::milliseconds wait) {
  // Adding 99 before the division rounds up: 1301 ms gives 1400 / 100 = 14, so "1.4 s"; 2000 ms
  // gives 20, and the zero tenth is dropped to leave "2 s". A wait above zero thus never reads as
  // "0 s".
  const long long tenths = (wait.count() + 99) / 100;
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
  return text + " s";
}

// A whole text as it may be written: harmless to a terminal and to a CI
// system's log reader, no secret in it, its own line breaks kept.
std::string shown(std::string_view text) { return term::Printable(text, term::LineBreaks::Keep); }

std::string keyHint(const Error& failure, const HintContext& context) {
  std::string which = context.keyFromEnvironment ? "the key from VEXLAT_API_KEY" : "the key in vexlat.json";
  // The trimmed flag may also belong to a variable of blanks that was not used, so it counts here
  // only when the key did come from the environment.
  if (context.keyFromEnvironment && context.environmentKeyTrimmed) which += " (white space around it taken off)";
  if (context.keyEmpty) which += ", which is empty";
  std::string line = failure.httpStatus == 401
                         ? "hint: the service did not accept " + which
                         : "hint: " + which + " is not allowed this (check its access to the project)";
  // Both flags together mean that trimming left nothing. This test must come before the plain
  // empty one, which would match as well.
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
    return {.notice = shown("could not check for a newer release: " + errorLine(verdict.error().text)),
            .failed = true,
            .goOn = true};
  }
  // Ahead of the mandatory test, so a release equal to the running one goes on without a notice
  // even when it is marked mandatory.
  if (!verdict->differs) return {.goOn = true};
  HeadlessCheck check{.notice = faces::versionSentence(verdict->latest) + "\n", .goOn = !verdict->mandatory};
  if (verdict->mandatory) check.notice += std::string(faces::mandatorySentence) + "\n";
  return check;
}

std::string progressLine(std::size_t index, std::size_t count, std::string_view code) {
  // The inner call escapes line breaks in the code; the outer one keeps the line's own. The second
  // pass leaves the first one's escapes as they are, so an escape byte still reads \x1b once.
  return shown(std::to_string(index) + "/" + std::to_string(count) + " " + term::Printable(code) + "\n");
}

std::string writtenLine(std::string_view path, bool nulEnded) {
  // As it is on disk, for a program to act on: a name from the service holds
  // no control character, "#" or ":", so it starts no line and no CI marker.
  if (nulEnded) return std::string(path) + '\0';
  return shown(term::Printable(path) + "\n");
}

std::string summaryLine(std::size_t written, std::size_t unchanged) {
  const std::size_t count = written + unchanged;
  return std::to_string(count) + (count == 1 ? " language: " : " languages: ") + std::to_string(written) +
         " written, " + std::to_string(unchanged) + " unchanged\n";
}

std::string errorLine(std::string_view text) { return faces::shownErrorText(text) + "\n"; }

std::string configurationLine(std::string_view text) { return "vexlat.json: " + errorLine(text); }

// The result has no line break added, so it can stand in front of a retry or failure line, which
// is then printed again as a whole.
std::string languageStep(std::string_view code, std::string_view target) {
  std::string step = term::Printable(code);
  if (!target.empty()) step += " (" + term::Printable(target) + ")";
  return shown(step);
}

std::string retryLine(std::string_view step, const Error& failure, int nextAttempt, int maxAttempts,
                      std::chrono::milliseconds wait) {
  // An HTTP failure shows its number alone, such as 503. For other kinds the short reason wins,
  // and the longer error text stands in when the reason is empty.
  const std::string what = failure.kind == ErrorKind::HttpStatus ? std::to_string(failure.httpStatus)
                           : failure.reason.empty()              ? faces::shownErrorText(failure.text)
                                                                 : failure.reason;
  return shown(std::string(step) + ": " + what + ", trying again in " + secondsText(wait) + " (attempt " +
               std::to_string(nextAttempt) + " of " + std::to_string(maxAttempts) + ")\n");
}

ChosenCodes chooseCodes(const std::vector<std::string>& asked, const std::vector<std::string>& known) {
  // Letter case aside, "-" and "_" alike: how people write a language's code.
  const auto loose = [](std::string_view code) {
    std::string folded;
    // std::tolower is undefined for a negative char, which a UTF-8 byte can be, hence the cast to
    // unsigned char. "PT_br" folds to "pt-br".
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
    // Gathered without repeats, so a code that the configuration lists twice still counts as one
    // match and is not called ambiguous.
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
  return shown(lines + "the languages it lists: " + list + "\n");
}

EnvironmentKey environmentKey(const char* value) {
  if (value == nullptr) return {};
  std::string_view key(value);
  constexpr std::string_view space = " \t\r\n\v\f";
  // For a value of blanks find_first_not_of returns npos; std::min cuts it to the size, since
  // remove_prefix past the end is undefined.
  key.remove_prefix(std::min(key.find_first_not_of(space), key.size()));
  // On a view with nothing left find_last_not_of returns npos, and adding 1 wraps to 0, so the key
  // stays empty.
  key = key.substr(0, key.find_last_not_of(space) + 1);
  // Trimming only shortens, so comparing lengths is enough: "" gives set alone, while " \n" gives
  // set and trimmed.
  return {.key = std::string(key), .set = true, .trimmed = key.size() != std::string_view(value).size()};
}

std::string failureLines(std::string_view step, const Error& failure, const HintContext& context) {
  std::string lines = step.empty() ? errorLine(failure.text) : std::string(step) + ": " + errorLine(failure.text);
  const bool keyRefused =
      failure.kind == ErrorKind::HttpStatus && (failure.httpStatus == 401 || failure.httpStatus == 403);
  if (keyRefused) lines += keyHint(failure, context);
  if (failure.kind == ErrorKind::Certificate) lines += certificateHint(context);
  // A transport reason or a refused certificate can stem from the proxy. A status without a reason
  // came as an answer, so a 500 gets no proxy hint.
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
  return shown(lines);
}

std::string unusableProxyLines(std::string_view variable, const Error& why) {
  // libcurl's reason may quote the address, so it is joined as it is and the whole goes through
  // shown, which hides the secrets the printer knows.
  return shown(std::string(variable) + ": libcurl cannot use this proxy address: " + why.text + "\n" +
               "hint: percent-encode the user name and password in " + std::string(variable) +
               " (\"#\" as %23, \"/\" as %2F, \"?\" as %3F, \"@\" as %40, \"%\" as %25, a space as %20)\n");
}

}  // namespace vexlat::app
