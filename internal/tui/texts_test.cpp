/*
 * Checks how a fetched release, or the error in its place, becomes the message for the version
 * check.
 */
#include "internal/tui/texts.hpp"

#include <gtest/gtest.h>

namespace vexlat::tui::texts {
namespace {

TEST(VersionCheckResultTest, AnyDifferenceAsksForTheNoticeAndMandatoryIsAlwaysTaken) {
  struct Case {
    domain::Version latest;
    bool show;
  };
  // Our release is 0,12,3. The second case equals it and is mandatory, so the flag is passed on
  // without asking for the notice; the third is older and still asks for it.
  const Case cases[] = {
      {{0, 12, 3, true, false}, false}, {{0, 12, 3, false, true}, false}, {{0, 12, 2, true, false}, true},
      {{0, 12, 4, true, true}, true},   {{0, 13, 3, true, false}, true},  {{1, 12, 3, true, false}, true},
  };
  for (const auto& c : cases) {
    auto msg = versionCheckResult(c.latest);
    EXPECT_EQ(msg.shouldShowMessage, c.show) << c.latest.Major << "." << c.latest.Minor << "." << c.latest.Patch;
    EXPECT_EQ(msg.mandatoryUpdate, c.latest.Mandatory);
    ASSERT_TRUE(msg.latestVersion);
    EXPECT_EQ(msg.latestVersion->Patch, c.latest.Patch);
    EXPECT_FALSE(msg.err);
  }
  // A failure fills only err and leaves the other fields unset.
  auto failed = versionCheckResult(std::unexpected(Error{"Unauthorized status code: 401"}));
  EXPECT_FALSE(failed.latestVersion);
  EXPECT_FALSE(failed.shouldShowMessage);
  EXPECT_FALSE(failed.mandatoryUpdate);
  ASSERT_TRUE(failed.err);
  EXPECT_EQ(failed.err->text, "Unauthorized status code: 401");
}

}  // namespace
}  // namespace vexlat::tui::texts
