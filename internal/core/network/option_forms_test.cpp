// Which form of an option the loaded libcurl gets, by its release.
#include "internal/core/network/option_forms.hpp"

#include <gtest/gtest.h>

namespace vexlat::network {
namespace {

// The rows sit on both sides of each threshold, 7.84.0 and 7.85.0, then 7.86.0 and 7.87.0, so a
// `>` in place of `>=` fails here.
TEST(OptionFormsTest, ChoosesEachOptionsFormByTheLoadedRelease) {
  const struct {
    // Only labels a failure; the packed number below is what gets tested.
    const char* release;
    unsigned int versionNum;
    bool protocolsAsText;
    bool quickExit;
  } rows[] = {
      {"7.81.0 (Ubuntu 22.04)", 0x075100, false, false},
      {"7.84.0", 0x075400, false, false},
      {"7.85.0", 0x075500, true, false},
      {"7.86.0", 0x075600, true, false},
      {"7.87.0", 0x075700, true, true},
      {"7.88.1 (Debian 12)", 0x075801, true, true},
      {"8.5.0", 0x080500, true, true},
  };
  for (const auto& row : rows) {
    const OptionForms forms = ChooseOptionForms(row.versionNum);
    // EXPECT, not ASSERT, so one wrong row does not hide the later ones.
    EXPECT_EQ(forms.protocolsAsText, row.protocolsAsText) << row.release;
    EXPECT_EQ(forms.quickExit, row.quickExit) << row.release;
  }
}

}  // namespace
}  // namespace vexlat::network
