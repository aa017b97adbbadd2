#include "internal/core/service/protected_name.hpp"

#include <gtest/gtest.h>

namespace vexlat::service {
namespace {

struct NameCase {
  const char* element;
  bool versionControl;
  bool conf;
};

TEST(ProtectedNameTest, FoldsCaseAndTheCodePointsHfsIgnores) {
  const NameCase cases[] = {
      {".git", true, false},
      {".GiT", true, false},
      {".hg", true, false},
      {".SVN", true, false},
      {".bzr", true, false},
      {"\xE2\x80\x8C.git", true, false},          // U+200C zero width non-joiner
      {".g\xE2\x80\x8Dit", true, false},          // U+200D zero width joiner
      {".gi\xE2\x80\x8Ft", true, false},          // U+200F right-to-left mark
      {".git\xE2\x80\xAA\xE2\x80\xAE", true, false},  // U+202A, U+202E
      {".h\xE2\x81\xAAg", true, false},           // U+206A
      {".sv\xE2\x81\xAFn", true, false},          // U+206F
      {"\xEF\xBB\xBF.bzr", true, false},          // U+FEFF byte order mark
      {".g\xE2\x80\x8Bit", false, false},         // U+200B is not ignored by HFS+
      {".g\xE2\x81\xA9it", false, false},         // U+2069 neither
      {".git\xE2\x80", false, false},             // a cut sequence is a name of its own
      {".git.", false, false},
      {".git~", false, false},
      {"git", false, false},
      {".gitignore", false, false},
      {".github", false, false},
      {"..git", false, false},
      {"vexlat.json", false, true},
      {"VEXLAT.Json", false, true},
      {"vexlat\xE2\x80\x8E.json", false, true},  // U+200E left-to-right mark
      {"vexlat.json.bak", false, false},
      {"vexlat.jso", false, false},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(IsVersionControlName(c.element), c.versionControl) << c.element;
    EXPECT_EQ(IsConfName(c.element), c.conf) << c.element;
  }
}

TEST(ProtectedNameTest, LowersOnlyAsciiLetters) {
  EXPECT_EQ(FoldName("A\xC3\x89z\xE2\x80\x8C"), "a\xC3\x89z");  // É stays as it is
}

}  // namespace
}  // namespace vexlat::service
