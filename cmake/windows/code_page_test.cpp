// Checks what the manifest embedded in every Windows program gives: UTF-8 as
// the process's code page, so that the narrow-character calls take and give
// UTF-8 and a path read from vexlat.json names the file it spells.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

TEST(WindowsManifestTest, ProcessCodePageIsUtf8) { EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8)); }

TEST(WindowsManifestTest, NarrowPathsAreUtf8) {
  // Accented Latin, Greek, CJK and a character outside the basic plane.
  const std::string name = "\xc3\xa9t\xc3\xa9_\xce\xb1_\xe4\xb8\xad_\xf0\x9f\x98\x80.json";
  const std::wstring wide = L"\u00e9t\u00e9_\u03b1_\u4e2d_\U0001F600.json";
  const auto folder = std::filesystem::temp_directory_path() / ("vexlat_code_page_" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(folder);
  const std::string narrow = folder.string() + "\\" + name;

  std::FILE* file = std::fopen(narrow.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  // The file the narrow call created carries the name spelt in UTF-16.
  EXPECT_TRUE(std::filesystem::exists(folder / wide));
  std::filesystem::remove_all(folder);
}

}  // namespace
