/*
 * Runs ParseFlags on tables of argument lists and compares the returned FlagOutcome and its
 * messages to the letter, with no process started and no stream written. The program's own flags
 * come first, then the choice of command, then the flags that belong to the pull. Error rows
 * expect one line followed by the whole usage text, so kUsage is shared by the tests and a change
 * of one word in it shows in many of them. The last test sets the text from Usage() against the
 * manual page, which ties the page to the flags the program lists.
 */
#include "cmd/vexlat/flags.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vexlat::cmd {
namespace {

// The vector turns into the span that ParseFlags takes, and as a by-value parameter it lives until
// the call has returned. It holds only what follows the program's name, as main passes it.
FlagOutcome parse(std::vector<const char*> args) { return ParseFlags(args); }

// Written out by hand instead of taken from Usage(), so that an unintended change of the wording
// or layout fails here. In Go's layout a description goes on a line of its own after four spaces
// and a tab, but a boolean flag of one letter, such as -q or -z, keeps it on the same line after a
// tab.
const std::string kUsage =
    "Usage of vexlat:\n  -version\n    \tprint version\n"
    "  pull\n    \tpull the translations without the interface (for scripts and CI)\n"
    "  help\n    \tprint this usage on standard output\n"
    "Flags of pull (after it):\n"
    "  -C dir\n    \trun as if started in dir\n"
    "  -dry-run\n    \tfetch and check every file as a pull would, print where each would land, write nothing\n"
    "  -jobs int\n    \tfiles requested at once, 1 to 64 (default 32)\n"
    "  -lang codes\n    \tonly these languages of vexlat.json, separated by commas or spaces (default all)\n"
    "  -q\tonly failures, hints and an update notice on standard error\n"
    "  -retries int\n    \tattempts after a failure that may pass: no connection, a time-out, 408, 429, 502, 503, "
    "504 (default 3)\n"
    "  -timeout seconds\n    \tthe time limit of each request (default 5)\n"
    "  -z\teach path on standard output as it is, ended by a NUL byte instead of a line break\n";

TEST(FlagsTest, VersionSpellings) {
  struct Case {
    std::vector<const char*> args;
    bool version;
  };
  // The accepted values are those of Go's strconv.ParseBool: 1, t, T, TRUE, true, True and their
  // opposites. Another spelling such as "yes" is an error, which the next test covers.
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
      {{"-version", "--"}, true},
  };
  for (const auto& c : cases) {
    std::string shown;
    // Joins the arguments for the failure message, since a row of the table has no name of its
    // own.
    for (const char* a : c.args) shown += std::string(a) + " ";
    auto outcome = parse(c.args);
    EXPECT_EQ(outcome.version, c.version) << shown;
    EXPECT_FALSE(outcome.pull) << shown;
    // An empty status means that the caller goes on: main returns at once when one is set, before
    // it looks at version or pull.
    EXPECT_FALSE(outcome.exitStatus) << shown;
    EXPECT_EQ(outcome.diagnostics, "") << shown;
  }
}

// Parsing ends at the first help flag or error, so the order decides: "-h -x" gives 0, "-x -h"
// gives 2. Help also wins over a value given to it, as in "--h=false".
TEST(FlagsTest, HelpAndErrors) {
  struct Case {
    std::vector<const char*> args;
    int status;
    std::string diagnostics;
  };
  // An unknown flag is named with one dash however it was typed: "--versions" is reported as
  // -versions, while bad syntax repeats the argument whole. Values are shown quoted: a quote and a
  // backslash gain a backslash, a tab becomes \t, byte 01 becomes \x01 and the stray byte ff
  // becomes \xff, but c3 a9 is valid UTF-8 and stays as it is.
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
    // Must be an ASSERT: the next line dereferences the optional, which is undefined when it is
    // empty. The price is that a failure here ends the test and leaves the later rows unchecked.
    ASSERT_TRUE(outcome.exitStatus) << shown;
    EXPECT_EQ(*outcome.exitStatus, c.status) << shown;
    EXPECT_EQ(outcome.diagnostics, c.diagnostics) << shown;
  }
}

// The first argument after the flags is a command: "pull", "help", or a
// mistake (status 2, never the interface), named with the command it is
// likely to stand for. After "pull" only its own flags and help are taken.
TEST(FlagsTest, PullCommand) {
  struct Case {
    std::vector<const char*> args;
    bool pull;
    bool version;
    // Compared as an optional, so an empty one here demands that parsing did not end the process.
    std::optional<int> status;
    std::string diagnostics;
  };
  const std::string unexpected = "unexpected argument after pull: ";
  const std::string unknown = "vexlat: unknown command ";
  // A suggestion needs a near miss: "pul" lacks one letter, "plul" has one too many, "hlep" has
  // two swapped. "push" differs from "pull" in two letters and gets none. A lone "-" counts as an
  // argument, not a flag, and after "--" even "-version" is read as a command. Flags behind an
  // unknown command are not looked at, so "-version push -x" complains of "push" alone.
  const Case cases[] = {
      {{"pull"}, true, false, {}, ""},
      {{"--", "pull"}, true, false, {}, ""},
      {{"-version=false", "pull"}, true, false, {}, ""},
      {{"-version", "pull"}, true, true, {}, ""},  // the caller lets the version win
      {{"Pull"}, false, false, 2, unknown + "\"Pull\" (did you mean \"pull\"?)\n" + kUsage},
      {{"pulls"}, false, false, 2, unknown + "\"pulls\" (did you mean \"pull\"?)\n" + kUsage},
      {{"pul"}, false, false, 2, unknown + "\"pul\" (did you mean \"pull\"?)\n" + kUsage},
      {{"plul"}, false, false, 2, unknown + "\"plul\" (did you mean \"pull\"?)\n" + kUsage},
      {{"hlep"}, false, false, 2, unknown + "\"hlep\" (did you mean \"help\"?)\n" + kUsage},
      {{"push", "pull"}, false, false, 2, unknown + "\"push\"\n" + kUsage},  // not mistaken for pull
      {{"p"}, false, false, 2, unknown + "\"p\"\n" + kUsage},
      {{"-", "pull"}, false, false, 2, unknown + "\"-\"\n" + kUsage},
      {{"--", "-version"}, false, false, 2, unknown + "\"-version\"\n" + kUsage},
      {{"-version", "push", "-x"}, false, true, 2, unknown + "\"push\"\n" + kUsage},
      {{"\x1b]0;x\x07"}, false, false, 2, unknown + "\"\\x1b]0;x\\a\"\n" + kUsage},
      {{"help", "me"}, false, false, 2, unknown + "\"me\"\n" + kUsage},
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
    // The pull stays set in rows that end with help or an error, so it alone doesn't mean that a
    // pull may run; exitStatus has to be looked at first.
    EXPECT_EQ(outcome.pull, c.pull) << shown;
    EXPECT_EQ(outcome.version, c.version) << shown;
    EXPECT_EQ(outcome.exitStatus, c.status) << shown;
    EXPECT_EQ(outcome.diagnostics, c.diagnostics) << shown;
  }
}

// "vexlat help" (also about the pull) prints the usage on standard output.
TEST(FlagsTest, HelpCommand) {
  // The first element spells out its type because the braced lists after it have none from which
  // the loop's element type could be deduced.
  for (const std::vector<const char*>& args : {std::vector<const char*>{"help"}, {"help", "pull"}, {"--", "help"}}) {
    auto outcome = parse(args);
    EXPECT_EQ(outcome.exitStatus, 0) << args.size();
    // The command puts the usage in output and leaves diagnostics empty, the reverse of -h, whose
    // usage goes to diagnostics. Both end with status 0.
    EXPECT_EQ(outcome.output, kUsage);
    EXPECT_EQ(outcome.diagnostics, "");
    EXPECT_FALSE(outcome.pull);
  }
}

// The pull's own flags, in Go's spellings; the last of a flag wins.
TEST(FlagsTest, PullFlags) {
  // The four values are compared only in rows without an error; in the others they are just
  // placeholders.
  struct Case {
    std::vector<const char*> args;
    int retries;
    int timeout;
    std::vector<std::string> languages;
    bool dryRun;
    std::string error;  // the line before the usage, with status 2; "" when parsed
  };
  const std::string invalid = "invalid value ";
  // A flag with a value takes the next argument even if it starts with a dash, so "-retries -1"
  // fails on the range and not as an unknown flag. A boolean takes a value only after "=", which
  // leaves "false" in "-dry-run false" as an extra argument. "101" is a number outside the range,
  // but 99999999999 does not fit an int of 32 bits and is a parse error. Spaces around a comma are
  // dropped, yet "fr, ,de" has nothing between its commas and is refused.
  const Case cases[] = {
      {{"pull"}, 3, 5, {}, false, ""},
      {{"pull", "-retries", "0"}, 0, 5, {}, false, ""},
      {{"pull", "--retries=7", "-timeout=30"}, 7, 30, {}, false, ""},
      {{"pull", "--timeout", "1", "--lang", "fr"}, 3, 1, {"fr"}, false, ""},
      {{"pull", "-lang=de,fr,pt-BR", "-dry-run"}, 3, 5, {"de", "fr", "pt-BR"}, true, ""},
      {{"pull", "-lang", "fr, de"}, 3, 5, {"fr", "de"}, false, ""},
      {{"pull", "-lang", " fr de\tes ,pt-BR "}, 3, 5, {"fr", "de", "es", "pt-BR"}, false, ""},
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
      {{"pull", "-lang", "fr, ,de"}, 3, 5, {}, false, invalid + "\"fr, ,de\" for flag -lang: an empty language code"},
      {{"pull", "-lang", " "}, 3, 5, {}, false, invalid + "\" \" for flag -lang: an empty language code"},
      {{"pull", "-dry-run=maybe"}, 3, 5, {}, false, "invalid boolean value \"maybe\" for -dry-run: parse error"},
      {{"pull", "-dry-run", "false"}, 3, 5, {}, true, "unexpected argument after pull: \"false\""},
      {{"pull", "-job", "2"}, 3, 5, {}, false, "flag provided but not defined: -job"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const char* a : c.args) shown += std::string(a) + " ";
    auto outcome = parse(c.args);
    EXPECT_TRUE(outcome.pull) << shown;
    // An error row is done after its status and text: what the options hold after a failed parse
    // is left open.
    if (!c.error.empty()) {
      EXPECT_EQ(outcome.exitStatus, 2) << shown;
      EXPECT_EQ(outcome.diagnostics, c.error + "\n" + kUsage) << shown;
      continue;
    }
    // Prints the diagnostics too, so that an unexpected refusal shows its reason.
    EXPECT_FALSE(outcome.exitStatus) << shown << outcome.diagnostics;
    EXPECT_EQ(outcome.pullOptions.retries, c.retries) << shown;
    EXPECT_EQ(outcome.pullOptions.timeoutSeconds, c.timeout) << shown;
    EXPECT_EQ(outcome.pullOptions.languages, c.languages) << shown;
    EXPECT_EQ(outcome.pullOptions.dryRun, c.dryRun) << shown;
  }
}

// -C (each folder in turn), -q and -z.
TEST(FlagsTest, PullFolderAndOutputFlags) {
  auto outcome = parse({"pull", "-C", "app", "--C=locales", "-q", "-z=true"});
  ASSERT_FALSE(outcome.exitStatus) << outcome.diagnostics;
  // Unlike the other flags, a repeated -C adds to the list instead of replacing the value. The
  // order matters, as the pull enters "locales" from within "app".
  EXPECT_EQ(outcome.pullOptions.folders, (std::vector<std::string>{"app", "locales"}));
  EXPECT_TRUE(outcome.pullOptions.quiet);
  EXPECT_TRUE(outcome.pullOptions.nulEnded);
  outcome = parse({"pull", "-q=false", "-z", "-z=0"});
  ASSERT_FALSE(outcome.exitStatus) << outcome.diagnostics;
  EXPECT_FALSE(outcome.pullOptions.quiet);
  EXPECT_FALSE(outcome.pullOptions.nulEnded);
  // Nothing carries over from the parse before, which had two folders.
  EXPECT_TRUE(outcome.pullOptions.folders.empty());
  outcome = parse({"pull", "-C"});
  EXPECT_EQ(outcome.exitStatus, 2);
  EXPECT_EQ(outcome.diagnostics, "flag needs an argument: -C\n" + kUsage);
  // Flag names are case-sensitive: -c is not taken for -C.
  outcome = parse({"pull", "-c", "x"});
  EXPECT_EQ(outcome.diagnostics, "flag provided but not defined: -c\n" + kUsage);
}

// The pull's -jobs: 1 to 64, 32 unless told; any other value ends with 2.
TEST(FlagsTest, PullJobs) {
  struct Case {
    std::vector<const char*> args;
    int jobs;
    std::string error;  // the line before the usage, with status 2; "" when parsed
  };
  const std::string invalid = "invalid value ";
  // Both ends of the range are tried from either side: 1 and 64 pass, 0 and 65 fail. In the last
  // row -jobs stands before the command, where only the program's own flags are known. The number
  // in an error row is not compared.
  const Case cases[] = {
      {{"pull"}, 32, ""},
      {{"pull", "-jobs", "1"}, 1, ""},
      {{"pull", "--jobs", "64", "-retries", "0"}, 64, ""},
      {{"pull", "-jobs=8"}, 8, ""},
      {{"pull", "-jobs", "4", "-jobs=2"}, 2, ""},
      {{"pull", "-jobs", "0"}, 32, invalid + "\"0\" for flag -jobs: not between 1 and 64"},
      {{"pull", "-jobs=65"}, 32, invalid + "\"65\" for flag -jobs: not between 1 and 64"},
      {{"pull", "-jobs", "-1"}, 32, invalid + "\"-1\" for flag -jobs: not between 1 and 64"},
      {{"pull", "-jobs", "x"}, 32, invalid + "\"x\" for flag -jobs: parse error"},
      {{"pull", "-jobs", "4x"}, 32, invalid + "\"4x\" for flag -jobs: parse error"},
      {{"pull", "-jobs", "99999999999"}, 32, invalid + "\"99999999999\" for flag -jobs: parse error"},
      {{"pull", "-jobs"}, 32, "flag needs an argument: -jobs"},
      {{"pull", "-jobs", "4", "extra"}, 4, "unexpected argument after pull: \"extra\""},
      {{"-jobs", "4", "pull"}, 32, "flag provided but not defined: -jobs"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const char* a : c.args) shown += std::string(a) + " ";
    auto outcome = parse(c.args);
    if (!c.error.empty()) {
      EXPECT_EQ(outcome.exitStatus, 2) << shown;
      EXPECT_EQ(outcome.diagnostics, c.error + "\n" + kUsage) << shown;
      continue;
    }
    EXPECT_FALSE(outcome.exitStatus) << shown << outcome.diagnostics;
    EXPECT_EQ(outcome.pullOptions.jobs, c.jobs) << shown;
  }
}

// Every flag and command the usage lists has its own entry in the manual page
// (a line that starts with it in bold, roff's "\-" for each dash).
TEST(FlagsTest, TheManualPageDocumentsEveryFlagAndCommand) {
  // The macro must expand to a string literal, since it is joined to the path at compile time. The
  // test therefore needs the source tree at run time.
  std::ifstream in(VEXLAT_SOURCE_DIR "/docs/vexlat.1.in");
  ASSERT_TRUE(in) << "docs/vexlat.1.in";
  std::stringstream page;
  page << in.rdbuf();
  // Exactly two spaces, an optional dash, then a name that starts with a letter. A description
  // line has four spaces, so its third character fits neither group and the line is skipped. "
  // -jobs int" yields "-" and "jobs"; "  pull" yields an empty first group.
  const std::regex listed(R"(^  (-?)([A-Za-z][-A-Za-z]*))");
  int names = 0;
  std::istringstream usage(Usage());
  for (std::string line; std::getline(usage, line);) {
    std::smatch found;
    if (!std::regex_search(line, found, listed)) continue;
    ++names;
    // The literal stands for two backslashes and a dash, which the regex reads as one real
    // backslash and a dash. For "-dry-run" the pattern thus matches \-dry\-run in the page.
    std::string roff = found[1].str().empty() ? "" : "\\\\-";
    for (char c : found[2].str()) roff += c == '-' ? std::string("\\\\-") : std::string(1, c);
    // An entry is a .TP line followed by .B, .BI or .BR and the name. The space, quote or line
    // break required after it keeps a longer name with the same beginning from passing as this
    // one's entry.
    const std::regex entry("\\n\\.TP\\n\\.B[IR]? " + roff + "( |\"|\\n)");
    EXPECT_TRUE(std::regex_search(page.str(), entry)) << line << " has no entry of its own in the manual page";
  }
  // Guards the loop itself: if the layout changed and the pattern matched no line, nothing would
  // be checked and the test would still pass. The 11 are -version, pull, help and the eight flags
  // of the pull, so a new flag or command has to raise it.
  EXPECT_EQ(names, 11);
}

}  // namespace
}  // namespace vexlat::cmd
