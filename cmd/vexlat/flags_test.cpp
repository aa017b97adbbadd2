#include "cmd/vexlat/flags.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexlat::cmd {
namespace {

FlagOutcome parse(std::vector<const char*> args) { return ParseFlags(args); }

const std::string kUsage = "Usage of vexlat:\n  -version\n    \tprint version\n";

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
      {{"pull"}, false},
      {{"pull", "-version"}, false},  // parsing stops at the first non-flag
      {{"-", "-version"}, false},
      {{"--", "-version"}, false},
      {{"-version", "--", "-x"}, true},
      {{"-version", "pull", "-x"}, true},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const char* a : c.args) shown += std::string(a) + " ";
    auto outcome = parse(c.args);
    EXPECT_EQ(outcome.version, c.version) << shown;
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

}  // namespace
}  // namespace vexlat::cmd
