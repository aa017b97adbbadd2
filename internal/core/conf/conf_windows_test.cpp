#include <gtest/gtest.h>

#include <string>

#include "internal/core/conf/conf.hpp"
#include "internal/core/conf/conf_test_fixture.hpp"
#include "internal/core/file/windows_access_test.hpp"

namespace vexlat::conf {
namespace {

// vexlat.json holds the API key: only its owner may open it, whether it is
// new or replaces one that others could read.
TEST_F(ConfTest, SaveWritesAFileOnlyItsOwnerMayOpen) {
  writeConf("{}");
  SetApiKey("k");
  auto c = Instance();
  ASSERT_TRUE(c);
  ASSERT_TRUE((*c)->SaveToFile());
  EXPECT_TRUE(readConf().starts_with("{\n  \"api_key\": \"k\",")) << readConf();
  file::ExpectOwnerOnly("vexlat.json");
  for (const auto& entry : fs::directory_iterator(".")) EXPECT_EQ(entry.path().filename(), "vexlat.json");
}

}  // namespace
}  // namespace vexlat::conf
