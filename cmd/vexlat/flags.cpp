#include "cmd/vexlat/flags.hpp"

#include <array>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>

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

// The value of the pull's -jobs, a decimal integer in 1..MaxJobs; the error line otherwise.
std::optional<std::string> parseJobs(std::string_view text, int& jobs) {
  int value = 0;
  const std::string_view digits = text.starts_with('+') ? text.substr(1) : text;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  const bool number = !digits.empty() && end == digits.data() + digits.size();
  if (!number && ec != std::errc::result_out_of_range) return "invalid value " + quote(text) + " for flag -jobs: parse error";
  if (ec == std::errc::result_out_of_range || value < 1 || value > MaxJobs) {
    return "invalid value " + quote(text) + " for flag -jobs: must be from 1 to " + std::to_string(MaxJobs);
  }
  jobs = value;
  return std::nullopt;
}

// The pull's own flags, from `next` on: -jobs N (or -jobs=N, with one or two
// dashes) and help; anything else is an unexpected argument.
FlagOutcome parsePullFlags(FlagOutcome outcome, std::span<const char* const> args, std::size_t next) {
  for (; next < args.size(); ++next) {
    const std::string_view arg(args[next]);
    const std::size_t dashes = arg.starts_with("--") ? 2 : arg.starts_with('-') ? 1 : 0;
    const std::string_view flag = arg.substr(dashes);
    if (dashes > 0 && isHelp(flag)) return help(outcome);
    const std::string_view name = flag.substr(0, flag.find('='));
    if (dashes == 0 || name != "jobs") return fail(outcome, "unexpected argument after pull: " + quote(arg));
    std::string_view value;
    if (name.size() < flag.size()) {
      value = flag.substr(name.size() + 1);
    } else if (++next < args.size()) {
      value = args[next];
    } else {
      return fail(outcome, "flag needs an argument: -jobs");
    }
    if (auto error = parseJobs(value, outcome.jobs)) return fail(outcome, *error);
  }
  return outcome;
}

}  // namespace

std::string Usage() {
  return "Usage of vexlat:\n  -version\n    \tprint version\n"
         "  pull\n    \tpull the translations without the interface (for scripts and CI)\n"
         "  pull -jobs N\n    \trequest up to N files at once, 1 to " +
         std::to_string(MaxJobs) + " (default " + std::to_string(DefaultJobs) + ")\n";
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
  // Other first arguments are ignored, as they always were; "pull" takes -jobs and help.
  if (next == args.size() || std::string_view(args[next]) != "pull") return outcome;
  outcome.pull = true;
  return parsePullFlags(std::move(outcome), args, next + 1);
}

}  // namespace vexlat::cmd
