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
    "  pull -jobs N\n    \trequest up to N files at once, 1 to 64 (default 32)\n";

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
// only a help flag is taken, anything else is an error.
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
      {{"pull", "-version"}, true, false, 2, unexpected + "\"-version\"\n" + kUsage},
      {{"pull", "--"}, true, false, 2, unexpected + "\"--\"\n" + kUsage},
      {{"pull", "---h"}, true, false, 2, unexpected + "\"---h\"\n" + kUsage},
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

// The pull's -jobs: in any of Go's spellings, 1 to 64; any other value ends with 2.
TEST(FlagsTest, PullJobs) {
  struct Case {
    std::vector<const char*> args;
    int jobs;
    std::optional<int> status;
    std::string error;  // the line before the usage
  };
  const std::string invalid = "invalid value ";
  const Case cases[] = {
      {{"pull"}, 32, {}, ""},
      {{"pull", "-jobs", "1"}, 1, {}, ""},
      {{"pull", "--jobs", "64"}, 64, {}, ""},
      {{"pull", "-jobs=8"}, 8, {}, ""},
      {{"pull", "--jobs=+16"}, 16, {}, ""},
      {{"pull", "-jobs", "4", "-jobs=2"}, 2, {}, ""},  // the last one wins
      {{"pull", "-jobs", "4", "-h"}, 4, 0, ""},
      {{"pull", "-jobs", "0"}, 32, 2, invalid + "\"0\" for flag -jobs: must be from 1 to 64"},
      {{"pull", "-jobs=65"}, 32, 2, invalid + "\"65\" for flag -jobs: must be from 1 to 64"},
      {{"pull", "-jobs", "-1"}, 32, 2, invalid + "\"-1\" for flag -jobs: must be from 1 to 64"},
      {{"pull", "-jobs", "99999999999"}, 32, 2, invalid + "\"99999999999\" for flag -jobs: must be from 1 to 64"},
      {{"pull", "-jobs", "x"}, 32, 2, invalid + "\"x\" for flag -jobs: parse error"},
      {{"pull", "-jobs="}, 32, 2, invalid + "\"\" for flag -jobs: parse error"},
      {{"pull", "-jobs", "4x"}, 32, 2, invalid + "\"4x\" for flag -jobs: parse error"},
      {{"pull", "-jobs", " 4"}, 32, 2, invalid + "\" 4\" for flag -jobs: parse error"},
      {{"pull", "-jobs"}, 32, 2, "flag needs an argument: -jobs"},
      {{"pull", "-jobs", "4", "extra"}, 4, 2, "unexpected argument after pull: \"extra\""},
      {{"pull", "jobs", "4"}, 32, 2, "unexpected argument after pull: \"jobs\""},
      {{"pull", "-Jobs", "4"}, 32, 2, "unexpected argument after pull: \"-Jobs\""},
      {{"-jobs", "4", "pull"}, 32, 2, "flag provided but not defined: -jobs"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const char* a : c.args) shown += std::string(a) + " ";
    auto outcome = parse(c.args);
    EXPECT_EQ(outcome.exitStatus, c.status) << shown;
    if (!c.status) {
      EXPECT_EQ(outcome.jobs, c.jobs) << shown;
    }
    if (c.status == 2) {
      EXPECT_EQ(outcome.diagnostics, c.error + "\n" + kUsage) << shown;
    }
  }
}

}  // namespace
}  // namespace vexlat::cmd
