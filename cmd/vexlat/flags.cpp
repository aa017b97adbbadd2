#include "cmd/vexlat/flags.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "internal/faces/process_end.hpp"
#include "internal/sys/utf8.hpp"

namespace vexlat::cmd {
namespace {

// strconv.ParseBool's accepted spellings.
std::optional<bool> parseBool(std::string_view text) {
  static constexpr std::array<std::string_view, 6> trues{"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::array<std::string_view, 6> falses{"0", "f", "F", "FALSE", "false", "False"};
  for (auto t : trues)
    if (text == t) return true;
  for (auto f : falses)
    if (text == f) return false;
  return std::nullopt;
}

// A Go %q of `text`: double quotes, with quotes, backslashes, control bytes
// and invalid UTF-8 escaped (hand-written: a few lines, no library has Go's form).
std::string quote(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      if (std::size_t len = sys::DecodeUtf8(text, i).length) {
        out += text.substr(i, len);
        i += len;
        continue;
      }
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\v': out += "\\v"; break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02x", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  return out + "\"";
}

// Go's help flags, "h" and "help", named without their dashes; a value after "=" is not looked at.
bool isHelp(std::string_view name) {
  name = name.substr(0, name.find('='));
  return name == "h" || name == "help";
}

FlagOutcome help(FlagOutcome outcome) {
  outcome.diagnostics = Usage();
  outcome.exitStatus = faces::Code(faces::ExitStatus::Ok);
  return outcome;
}

FlagOutcome fail(FlagOutcome outcome, const std::string& line) {
  outcome.diagnostics = line + "\n" + Usage();
  outcome.exitStatus = faces::Code(faces::ExitStatus::Usage);
  return outcome;
}

// The words that may follow the program's flags.
constexpr std::array<std::string_view, 2> kCommands = {"pull", "help"};

// The edits (a letter added, dropped, changed, or two swapped) that turn `a`
// into `b`, letter case aside (hand-written: a few lines for two short words).
std::size_t editsBetween(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = lower(a[i - 1]) == lower(b[j - 1]);
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// The command `word` was most likely meant to be: one that fewer edits than
// half its length away (so "push" is not taken for "pull"), if any.
std::optional<std::string_view> nearestCommand(std::string_view word) {
  for (std::string_view command : kCommands) {
    if (editsBetween(word, command) * 2 < std::max(word.size(), command.size())) return command;
  }
  return std::nullopt;
}

FlagOutcome unknownCommand(FlagOutcome outcome, std::string_view word) {
  std::string line = "vexlat: unknown command " + quote(word);
  if (auto nearest = nearestCommand(word)) line += " (did you mean " + quote(*nearest) + "?)";
  return fail(std::move(outcome), line);
}

// Bounds that keep a mistyped value from hanging a CI job for days (and a
// time limit within what libcurl's milliseconds hold on every system).
constexpr int maxRetries = 100;
constexpr int maxTimeoutSeconds = 86400;
// More requests in flight than this gain nothing on one connection and hold more memory.
constexpr int maxJobs = 64;

// Go's flag.Int, then the range this flag allows.
std::optional<int> parseInt(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The codes of -lang, separated by commas and/or blanks ("fr,de", "fr, de",
// "fr de"). Nothing between two commas, or before or after one, is a mistake
// (a variable that was empty), not "all".
std::optional<std::vector<std::string>> parseCodes(std::string_view text) {
  constexpr std::string_view blanks = " \t\n";
  std::vector<std::string> codes;
  for (std::size_t at = 0;;) {
    const auto comma = text.find(',', at);
    std::string_view part = text.substr(at, comma == std::string_view::npos ? text.npos : comma - at);
    if (part.find_first_not_of(blanks) == std::string_view::npos) return std::nullopt;
    while (!part.empty()) {
      part.remove_prefix(std::min(part.find_first_not_of(blanks), part.size()));
      const std::string_view code = part.substr(0, part.find_first_of(blanks));
      if (!code.empty()) codes.emplace_back(code);
      part.remove_prefix(code.size());
    }
    if (comma == std::string_view::npos) return codes;
    at = comma + 1;
  }
}

// The flags after "pull", by the same rules as the program's own: "-x" or
// "--x", a value as "-x=v" or as the next argument ("-dry-run" takes none).
FlagOutcome parsePullFlags(FlagOutcome outcome, std::span<const char* const> args) {
  app::HeadlessOptions& options = outcome.pullOptions;
  for (std::size_t next = 0; next < args.size(); ++next) {
    const std::string_view arg(args[next]);
    if (arg == "--" && next + 1 == args.size()) break;
    if (arg.size() < 2 || arg[0] != '-' || arg == "--") {
      return fail(outcome, "unexpected argument after pull: " + quote(arg == "--" ? args[next + 1] : arg));
    }
    std::string_view name = arg.substr(arg[1] == '-' ? 2 : 1);
    if (name.empty() || name[0] == '-' || name[0] == '=') return fail(outcome, "bad flag syntax: " + std::string(arg));
    if (isHelp(name)) return help(outcome);
    std::optional<std::string_view> value;
    if (auto eq = name.find('='); eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    const std::string flag = "-" + std::string(name);
    bool* const set = name == "dry-run" ? &options.dryRun
                      : name == "q"     ? &options.quiet
                      : name == "z"     ? &options.nulEnded
                                        : nullptr;
    if (set != nullptr) {
      if (!value) {
        *set = true;
        continue;
      }
      auto parsed = parseBool(*value);
      if (!parsed) return fail(outcome, "invalid boolean value " + quote(*value) + " for " + flag + ": parse error");
      *set = *parsed;
      continue;
    }
    if (name != "retries" && name != "timeout" && name != "lang" && name != "jobs" && name != "C") {
      return fail(outcome, "flag provided but not defined: " + flag);
    }
    if (!value) {
      if (next + 1 == args.size()) return fail(outcome, "flag needs an argument: " + flag);
      value = args[++next];
    }
    const std::string invalid = "invalid value " + quote(*value) + " for flag " + flag + ": ";
    if (name == "C") {
      options.folders.emplace_back(*value);
    } else if (name == "lang") {
      auto codes = parseCodes(*value);
      if (!codes) return fail(outcome, invalid + "an empty language code");
      options.languages = std::move(*codes);
    } else if (name == "retries") {
      auto retries = parseInt(*value);
      if (!retries) return fail(outcome, invalid + "parse error");
      if (*retries < 0 || *retries > maxRetries) return fail(outcome, invalid + "not between 0 and 100");
      options.retries = *retries;
    } else if (name == "jobs") {
      auto jobs = parseInt(*value);
      if (!jobs) return fail(outcome, invalid + "parse error");
      if (*jobs < 1 || *jobs > maxJobs) return fail(outcome, invalid + "not between 1 and 64");
      options.jobs = *jobs;
    } else {
      auto seconds = parseInt(*value);
      if (!seconds) return fail(outcome, invalid + "parse error");
      if (*seconds < 1 || *seconds > maxTimeoutSeconds) return fail(outcome, invalid + "not between 1 and 86400");
      options.timeoutSeconds = *seconds;
    }
  }
  return outcome;
}

}  // namespace

std::string Usage() {
  return "Usage of vexlat:\n  -version\n    \tprint version\n"
         "  pull\n    \tpull the translations without the interface (for scripts and CI)\n"
         "  help\n    \tprint this usage on standard output\n"
         "Flags of pull (after it):\n"
         "  -C dir\n    \trun as if started in dir\n"
         "  -dry-run\n    \tfetch and check every file as a pull would, print where each would land, write nothing\n"
         "  -jobs int\n    \tfiles requested at once, 1 to 64 (default 32)\n"
         "  -lang codes\n    \tonly these languages of vexlat.json, separated by commas or spaces (default all)\n"
         "  -q\tonly failures, hints and an update notice on standard error\n"
         "  -retries int\n    \tattempts after a failure that may pass: no connection, a time-out, 408, 429, 502, "
         "503, 504 (default 3)\n"
         "  -timeout seconds\n    \tthe time limit of each request (default 5)\n"
         "  -z\teach path on standard output as it is, ended by a NUL byte instead of a line break\n";
}

FlagOutcome ParseFlags(std::span<const char* const> args) {
  FlagOutcome outcome;
  std::size_t next = 0;
  for (; next < args.size(); ++next) {
    const std::string_view arg(args[next]);
    // A lone "-", or anything not starting with "-", ends the flags.
    if (arg.size() < 2 || arg[0] != '-') break;
    std::size_t dashes = 1;
    if (arg[1] == '-') {
      if (arg.size() == 2) {  // "--" ends the flags
        ++next;
        break;
      }
      dashes = 2;
    }
    std::string_view name = arg.substr(dashes);
    if (name.empty() || name[0] == '-' || name[0] == '=') return fail(outcome, "bad flag syntax: " + std::string(arg));
    std::optional<std::string_view> value;
    if (auto eq = name.find('='); eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    if (name != "version") {
      if (isHelp(name)) return help(outcome);
      return fail(outcome, "flag provided but not defined: -" + std::string(name));
    }
    if (!value) {
      outcome.version = true;
      continue;
    }
    auto parsed = parseBool(*value);
    if (!parsed) return fail(outcome, "invalid boolean value " + quote(*value) + " for -version: parse error");
    outcome.version = *parsed;
  }
  if (next == args.size()) return outcome;
  const std::string_view command(args[next]);
  if (command == "help") {
    // "vexlat help pull" asks for the same page: it holds the pull's flags.
    for (const char* topic : args.subspan(next + 1)) {
      if (std::string_view(topic) != "pull") return unknownCommand(std::move(outcome), topic);
    }
    outcome.output = Usage();
    outcome.exitStatus = faces::Code(faces::ExitStatus::Ok);
    return outcome;
  }
  // A mistyped command must not open the interface, nor fail where no one looks.
  if (command != "pull") return unknownCommand(std::move(outcome), command);
  outcome.pull = true;
  return parsePullFlags(std::move(outcome), args.subspan(next + 1));
}

}  // namespace vexlat::cmd
