/*
 * Checks the release comparison on hand-made versions, without a request, and then that a failed
 * fetch keeps its error text.
 */
#include <gtest/gtest.h>

#include "internal/core/service/service.hpp"

namespace vexlat::service {
namespace {

TEST(JudgeVersionTest, AnyDifferenceAsksForTheNoticeAndMandatoryIsAlwaysTaken) {
  const domain::Version current{0, 12, 3, true, false};
  struct Case {
    domain::Version latest;
    bool differs;
  };
  // The second row swaps both flags but keeps 0.12.3, so flags alone must not count as a
  // difference. The others change one number each, and 0.12.2 shows that an older release differs
  // too.
  const Case cases[] = {
      {{0, 12, 3, true, false}, false}, {{0, 12, 3, false, true}, false}, {{0, 12, 2, true, false}, true},
      {{0, 12, 4, true, true}, true},   {{0, 13, 3, true, false}, true},  {{1, 12, 3, true, false}, true},
  };
  for (const auto& c : cases) {
    auto verdict = JudgeVersion(c.latest, current);
    ASSERT_TRUE(verdict);
    EXPECT_EQ(verdict->differs, c.differs) << c.latest.Major << "." << c.latest.Minor << "." << c.latest.Patch;
    EXPECT_EQ(verdict->mandatory, c.latest.Mandatory);
    EXPECT_EQ(verdict->latest.Patch, c.latest.Patch);
  }
  auto failed = JudgeVersion(std::unexpected(Error{"Unauthorized status code: 401"}), current);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text, "Unauthorized status code: 401");
}

}  // namespace
}  // namespace vexlat::service
