#include "cmd/vexlat/flags.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vexlat::cmd {
namespace {

FlagOutcome parse(std::vector<const char*> args) { return ParseFlags(args); }

const std::string kUsage =
    "Usage of vexlat:\n  -version\n    \tprint version\n"
    "  pull\n    \tpull the translations without the interface (for scripts and CI)\n"
    "Flags of pull (after it):\n"
    "  -dry-run\n    \tfetch and check every file as a pull would, print where each would land, write nothing\n"
    "  -lang codes\n    \tonly these languages of vexlat.json, comma-separated (default all)\n"
    "  -retries int\n    \tattempts after a failure that may pass: no connection, a time-out, 408, 429, 502, 503, "
    "504 (default 3)\n"
    "  -timeout seconds\n    \tthe time limit of each request (default 5)\n";

TEST(FlagsTest, VersionSpellings) {
  struct Case {
    std::vector<const char*> args;
    bool version;
  };
  const Case cases[] = {
      {{}, false},
      {{"-version"}, true},
      {{"--version"}, true},
      {{"-version=true"}, true},
      {{"--version=1"}, true},
      {{"-version=t"}, true},
      {{"-version=T"}, true},
      {{"-version=TRUE"}, true},
      {{"-version=True"}, true},
      {{"-version=false"}, false},
      {{"-version=0"}, false},
      {{"-version=f"}, false},
      {{"-version=F"}, false},
      {{"-version=FALSE"}, false},
      {{"-version=False"}, false},
      {{"-version", "-version=false"}, false},  // the last one wins
      {{"push", "-version"}, false},  // parsing stops at the first non-flag
      {{"-", "-version"}, false},
      {{"--", "-version"}, false},
      {{"-version", "--", "-x"}, true},
      {{"-version", "push", "-x"}, true},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const char* a : c.args) shown += std::string(a) + " ";
    auto outcome = parse(c.args);
    EXPECT_EQ(outcome.version, c.version) << shown;
    EXPECT_FALSE(outcome.pull) << shown;
    EXPECT_FALSE(outcome.exitStatus) << shown;
    EXPECT_EQ(outcome.diagnostics, "") << shown;
  }
}

TEST(FlagsTest, HelpAndErrors) {
  struct Case {
    std::vector<const char*> args;
    int status;
    std::string diagnostics;
  };
  const Case cases[] = {
      {{"-h"}, 0, kUsage},
      {{"-help"}, 0, kUsage},
      {{"--help"}, 0, kUsage},
      {{"--h=false"}, 0, kUsage},
      {{"-version", "-h"}, 0, kUsage},
      {{"-x"}, 2, "flag provided but not defined: -x\n" + kUsage},
      {{"--versions"}, 2, "flag provided but not defined: -versions\n" + kUsage},
      {{"-Version"}, 2, "flag provided but not defined: -Version\n" + kUsage},
      {{"-x=1"}, 2, "flag provided but not defined: -x\n" + kUsage},
      {{"-version=x"}, 2, "invalid boolean value \"x\" for -version: parse error\n" + kUsage},
      {{"-version="}, 2, "invalid boolean value \"\" for -version: parse error\n" + kUsage},
      {{"-version=yes"}, 2, "invalid boolean value \"yes\" for -version: parse error\n" + kUsage},
      {{"-version=a\"b\\\t\x01\xff\xc3\xa9"},
       2,
       "invalid boolean value \"a\\\"b\\\\\\t\\x01\\xff\xc3\xa9\" for -version: parse error\n" + kUsage},
      // What is not UTF-8 is escaped byte by byte: an overlong form, a surrogate, a lead no UTF-8 uses, a cut end.
      {{"-version=\xe0\x80\xaf\xed\xa0\x80\xf5\x80\x80\xc3"},
       2,
       "invalid boolean value \"\\xe0\\x80\\xaf\\xed\\xa0\\x80\\xf5\\x80\\x80\\xc3\" for -version: parse error\n" +
           kUsage},
      {{"---version"}, 2, "bad flag syntax: ---version\n" + kUsage},
      {{"-=true"}, 2, "bad flag syntax: -=true\n" + kUsage},
      {{"-h", "-x"}, 0, kUsage},
      {{"-x", "-h"}, 2, "flag provided but not defined: -x\n" + kUsage},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const char* a : c.args) shown += std::string(a) + " ";
    auto outcome = parse(c.args);
    ASSERT_TRUE(outcome.exitStatus) << shown;
    EXPECT_EQ(*outcome.exitStatus, c.status) << shown;
    EXPECT_EQ(outcome.diagnostics, c.diagnostics) << shown;
  }
}

// Only "pull" as the first argument after the flags asks for the pull; after it
// only its own flags and help are taken, anything else is an error.
TEST(FlagsTest, PullCommand) {
  struct Case {
    std::vector<const char*> args;
    bool pull;
    bool version;
    std::optional<int> status;
    std::string diagnostics;
  };
  const std::string unexpected = "unexpected argument after pull: ";
  const Case cases[] = {
      {{"pull"}, true, false, {}, ""},
      {{"--", "pull"}, true, false, {}, ""},
      {{"-version=false", "pull"}, true, false, {}, ""},
      {{"-version", "pull"}, true, true, {}, ""},  // the caller lets the version win
      {{"Pull"}, false, false, {}, ""},
      {{"pulls"}, false, false, {}, ""},
      {{"push", "pull"}, false, false, {}, ""},
      {{"-", "pull"}, false, false, {}, ""},
      {{"pull", "-h"}, true, false, 0, kUsage},
      {{"pull", "--help"}, true, false, 0, kUsage},
      {{"pull", "-help=x"}, true, false, 0, kUsage},
      {{"pull", "-h", "extra"}, true, false, 0, kUsage},
      {{"pull", "extra"}, true, false, 2, unexpected + "\"extra\"\n" + kUsage},
      {{"pull", "pull"}, true, false, 2, unexpected + "\"pull\"\n" + kUsage},
      {{"pull", "extra", "-h"}, true, false, 2, unexpected + "\"extra\"\n" + kUsage},
      {{"pull", "-version"}, true, false, 2, "flag provided but not defined: -version\n" + kUsage},
      {{"pull", "--"}, true, false, {}, ""},
      {{"pull", "--", "-h"}, true, false, 2, unexpected + "\"-h\"\n" + kUsage},
      {{"pull", "---h"}, true, false, 2, "bad flag syntax: ---h\n" + kUsage},
      {{"pull", ""}, true, false, 2, unexpected + "\"\"\n" + kUsage},
      {{"pull", "\x1b[2J"}, true, false, 2, unexpected + "\"\\x1b[2J\"\n" + kUsage},
      {{"-x", "pull"}, false, false, 2, "flag provided but not defined: -x\n" + kUsage},
      {{"-h", "pull", "extra"}, false, false, 0, kUsage},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const char* a : c.args) shown += std::string(a) + " ";
    auto outcome = parse(c.args);
    EXPECT_EQ(outcome.pull, c.pull) << shown;
    EXPECT_EQ(outcome.version, c.version) << shown;
    EXPECT_EQ(outcome.exitStatus, c.status) << shown;
    EXPECT_EQ(outcome.diagnostics, c.diagnostics) << shown;
  }
}

// The pull's own flags, in Go's spellings; the last of a flag wins.
TEST(FlagsTest, PullFlags) {
  struct Case {
    std::vector<const char*> args;
    int retries;
    int timeout;
    std::vector<std::string> languages;
    bool dryRun;
    std::string error;  // the line before the usage, with status 2; "" when parsed
  };
  const std::string invalid = "invalid value ";
  const Case cases[] = {
      {{"pull"}, 3, 5, {}, false, ""},
      {{"pull", "-retries", "0"}, 0, 5, {}, false, ""},
      {{"pull", "--retries=7", "-timeout=30"}, 7, 30, {}, false, ""},
      {{"pull", "--timeout", "1", "--lang", "fr"}, 3, 1, {"fr"}, false, ""},
      {{"pull", "-lang=de,fr,pt-BR", "-dry-run"}, 3, 5, {"de", "fr", "pt-BR"}, true, ""},
      {{"pull", "--dry-run=false"}, 3, 5, {}, false, ""},
      {{"pull", "--dry-run", "--dry-run=0"}, 3, 5, {}, false, ""},
      {{"pull", "-retries", "1", "-retries", "2"}, 2, 5, {}, false, ""},
      {{"pull", "-retries", "100", "-timeout", "86400", "--"}, 100, 86400, {}, false, ""},
      {{"pull", "-retries"}, 3, 5, {}, false, "flag needs an argument: -retries"},
      {{"pull", "-lang"}, 3, 5, {}, false, "flag needs an argument: -lang"},
      {{"pull", "-retries", "-1"}, 3, 5, {}, false, invalid + "\"-1\" for flag -retries: not between 0 and 100"},
      {{"pull", "-retries=101"}, 3, 5, {}, false, invalid + "\"101\" for flag -retries: not between 0 and 100"},
      {{"pull", "-retries=3x"}, 3, 5, {}, false, invalid + "\"3x\" for flag -retries: parse error"},
      {{"pull", "-retries="}, 3, 5, {}, false, invalid + "\"\" for flag -retries: parse error"},
      {{"pull", "-retries=99999999999"}, 3, 5, {}, false, invalid + "\"99999999999\" for flag -retries: parse error"},
      {{"pull", "-timeout", "0"}, 3, 5, {}, false, invalid + "\"0\" for flag -timeout: not between 1 and 86400"},
      {{"pull", "-timeout", "2.5"}, 3, 5, {}, false, invalid + "\"2.5\" for flag -timeout: parse error"},
      {{"pull", "-lang", ""}, 3, 5, {}, false, invalid + "\"\" for flag -lang: an empty language code"},
      {{"pull", "-lang", "fr,,de"}, 3, 5, {}, false, invalid + "\"fr,,de\" for flag -lang: an empty language code"},
      {{"pull", "-lang", "fr,"}, 3, 5, {}, false, invalid + "\"fr,\" for flag -lang: an empty language code"},
      {{"pull", "-dry-run=maybe"}, 3, 5, {}, false, "invalid boolean value \"maybe\" for -dry-run: parse error"},
      {{"pull", "-dry-run", "false"}, 3, 5, {}, true, "unexpected argument after pull: \"false\""},
      {{"pull", "-jobs", "2"}, 3, 5, {}, false, "flag provided but not defined: -jobs"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const char* a : c.args) shown += std::string(a) + " ";
    auto outcome = parse(c.args);
    EXPECT_TRUE(outcome.pull) << shown;
    if (!c.error.empty()) {
      EXPECT_EQ(outcome.exitStatus, 2) << shown;
      EXPECT_EQ(outcome.diagnostics, c.error + "\n" + kUsage) << shown;
      continue;
    }
    EXPECT_FALSE(outcome.exitStatus) << shown << outcome.diagnostics;
    EXPECT_EQ(outcome.pullOptions.retries, c.retries) << shown;
    EXPECT_EQ(outcome.pullOptions.timeoutSeconds, c.timeout) << shown;
    EXPECT_EQ(outcome.pullOptions.languages, c.languages) << shown;
    EXPECT_EQ(outcome.pullOptions.dryRun, c.dryRun) << shown;
  }
}

}  // namespace
}  // namespace vexlat::cmd
