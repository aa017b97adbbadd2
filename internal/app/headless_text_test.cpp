#include "internal/app/headless_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "internal/tui/texts.hpp"

namespace vexlat::app {
namespace {

const std::string kNewer =
    "A new version of vexlat is available (v0,13,0). Current version is (v0,12,3) Please update to the latest "
    "version.\n";
const std::string kMandatory =
    "⚠️ This is a mandatory update. Older versions of vexlat are no longer supported. ⚠️\n";

// The version check's own result decides; the pull only turns it into lines.
TEST(HeadlessTextTest, VersionCheckOutcomes) {
  struct Case {
    const char* name;
    Result<domain::Version> latest;
    std::string notice;
    bool goOn;
  };
  const Case cases[] = {
      {"same release", domain::Version{0, 12, 3, true, false}, "", true},
      {"same release marked mandatory", domain::Version{0, 12, 3, true, true}, "", true},
      {"newer", domain::Version{0, 13, 0, true, false}, kNewer, true},
      {"older", domain::Version{0, 12, 2, false, false},
       "A new version of vexlat is available (v0,12,2). Current version is (v0,12,3) Please update to the latest "
       "version.\n",
       true},
      {"newer and mandatory", domain::Version{0, 13, 0, true, true}, kNewer + kMandatory, false},
      {"failed", std::unexpected(Error{"Unexpected status code: 500"}), "Unexpected status code: 500\n", false},
      {"failed with a hostile text", std::unexpected(Error{"bad\x1b]0;x\x07 one\ntwo"}),
       "bad\\x1b]0;x\\x07 one\ntwo\n", false},
  };
  for (const auto& c : cases) {
    const auto check = headlessVersionCheck(tui::texts::versionCheckResult(c.latest));
    EXPECT_EQ(check.notice, c.notice) << c.name;
    EXPECT_EQ(check.goOn, c.goOn) << c.name;
  }
}

TEST(HeadlessTextTest, ReportLinesAreOneLineEachAndHarmless) {
  struct Case {
    std::string line;
    std::string expected;
  };
  const Case cases[] = {
      {progressLine(3, 12, "fr"), "3/12 fr\n"},
      {progressLine(1, 1, "pt\x1b[2J/BR"), "1/1 pt\\x1b[2J/BR\n"},
      {writtenLine("app/src/main/res/values-fr/strings.xml"), "app/src/main/res/values-fr/strings.xml\n"},
      {writtenLine("locales/é\n\xc2\x9b.json"), "locales/é\\x0a\\xc2\\x9b.json\n"},
      // Invisible characters shown; an emoji's joiners and a word's kept.
      {writtenLine("locales/\xE3\x85\xA4/fr\xE2\x80\x8B.json"), "locales/\\u{3164}/fr\\u{200B}.json\n"},
      {writtenLine("locales/\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x92\xBB/fa-\xDB\x8C\xE2\x80\x8C\xD8\xAE.json"),
       "locales/\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x92\xBB/fa-\xDB\x8C\xE2\x80\x8C\xD8\xAE.json\n"},
      {progressLine(2, 4, "fr\xEF\xBE\xA0"), "2/4 fr\\u{FFA0}\n"},
      {errorLine("Forbidden status code: 403"), "Forbidden status code: 403\n"},
      {summaryLine(1, 3), "4 languages: 1 written, 3 unchanged\n"},
      {summaryLine(1, 0), "1 language: 1 written, 0 unchanged\n"},
      {summaryLine(0, 1), "1 language: 0 written, 1 unchanged\n"},
      {summaryLine(0, 0), "0 languages: 0 written, 0 unchanged\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.line, c.expected);
}

}  // namespace
}  // namespace vexlat::app
