#include "cmd/vexlat/flags.hpp"

#include <array>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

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
  outcome.exitStatus = 0;
  return outcome;
}

FlagOutcome fail(FlagOutcome outcome, const std::string& line) {
  outcome.diagnostics = line + "\n" + Usage();
  outcome.exitStatus = 2;
  return outcome;
}

// Bounds that keep a mistyped value from hanging a CI job for days (and a
// time limit within what libcurl's milliseconds hold on every system).
constexpr int maxRetries = 100;
constexpr int maxTimeoutSeconds = 86400;

// Go's flag.Int, then the range this flag allows.
std::optional<int> parseInt(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The comma-separated codes of -lang; an empty one is a mistake, not "all".
std::optional<std::vector<std::string>> parseCodes(std::string_view text) {
  std::vector<std::string> codes;
  for (std::size_t at = 0;;) {
    const auto comma = text.find(',', at);
    const std::string_view code = text.substr(at, comma == std::string_view::npos ? text.npos : comma - at);
    if (code.empty()) return std::nullopt;
    codes.emplace_back(code);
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
    if (name == "dry-run") {
      if (!value) {
        options.dryRun = true;
        continue;
      }
      auto parsed = parseBool(*value);
      if (!parsed) return fail(outcome, "invalid boolean value " + quote(*value) + " for " + flag + ": parse error");
      options.dryRun = *parsed;
      continue;
    }
    if (name != "retries" && name != "timeout" && name != "lang") {
      return fail(outcome, "flag provided but not defined: " + flag);
    }
    if (!value) {
      if (next + 1 == args.size()) return fail(outcome, "flag needs an argument: " + flag);
      value = args[++next];
    }
    const std::string invalid = "invalid value " + quote(*value) + " for flag " + flag + ": ";
    if (name == "lang") {
      auto codes = parseCodes(*value);
      if (!codes) return fail(outcome, invalid + "an empty language code");
      options.languages = std::move(*codes);
    } else if (name == "retries") {
      auto retries = parseInt(*value);
      if (!retries) return fail(outcome, invalid + "parse error");
      if (*retries < 0 || *retries > maxRetries) return fail(outcome, invalid + "not between 0 and 100");
      options.retries = *retries;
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
         "Flags of pull (after it):\n"
         "  -dry-run\n    \tfetch and check every file as a pull would, print where each would land, write nothing\n"
         "  -lang codes\n    \tonly these languages of vexlat.json, comma-separated (default all)\n"
         "  -retries int\n    \tattempts after a failure that may pass: no connection, a time-out, 408, 429, 502, "
         "503, 504 (default 3)\n"
         "  -timeout seconds\n    \tthe time limit of each request (default 5)\n";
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
  // Other first arguments are ignored, as they always were.
  if (next == args.size() || std::string_view(args[next]) != "pull") return outcome;
  outcome.pull = true;
  return parsePullFlags(std::move(outcome), args.subspan(next + 1));
}

}  // namespace vexlat::cmd
