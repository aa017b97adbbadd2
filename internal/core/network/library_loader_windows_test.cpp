// Where libcurl.dll is looked for on Windows: beside the program and in the
// system folder, never in the working folder.
// curl.h includes winsock2.h, which must come before windows.h.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "internal/core/network/curl_library.hpp"
#include "internal/core/network/library_loader.hpp"

namespace vexlat::network {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view prefix = "libcurl could not be loaded: ";

fs::path programFolder() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return fs::path(std::wstring(path, length)).parent_path();
}

// A fresh folder made the working folder for one test.
struct WorkingFolder {
  fs::path previous = fs::current_path();
  fs::path path = fs::temp_directory_path() / ("vexlat-loader-" + std::to_string(GetCurrentProcessId()));
  WorkingFolder() {
    fs::create_directories(path);
    fs::current_path(path);
  }
  ~WorkingFolder() {
    fs::current_path(previous);
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

TEST(LibraryLoaderWindowsTest, LoadsTheLibcurlBesideTheProgram) {
  // The build puts libcurl.dll beside the test binary, as the release beside vexlat.exe.
  ASSERT_TRUE(fs::exists(programFolder() / "libcurl.dll"));
  WorkingFolder elsewhere;  // not found through the working folder
  auto curl = Curl();
  ASSERT_TRUE(curl) << curl.error().text;
  EXPECT_STREQ((*curl)->easy_strerror(CURLE_OK), "No error");
  CURL* easy = (*curl)->easy_init();
  ASSERT_NE(easy, nullptr);
  EXPECT_EQ((*curl)->easy_setopt(easy, CURLOPT_TIMEOUT_MS, 100L), CURLE_OK);
  (*curl)->easy_cleanup(easy);
}

TEST(LibraryLoaderWindowsTest, NeverLoadsALibraryFromTheWorkingFolder) {
  WorkingFolder planted;
  // A real libcurl under a name found nowhere else: by its bare name the
  // working folder would be the only place to find it.
  fs::copy_file(programFolder() / "libcurl.dll", planted.path / "vexlat-planted.dll");
  auto byName = LoadCurlLibrary("vexlat-planted.dll");
  ASSERT_FALSE(byName) << "the working folder was searched";
  EXPECT_TRUE(byName.error().text.starts_with(prefix)) << byName.error().text;
  EXPECT_NE(byName.error().text.find("vexlat-planted.dll"), std::string::npos) << byName.error().text;
  // The same file named by its full path loads: only the search refused it.
  auto byPath = OpenLibrary((planted.path / "vexlat-planted.dll").string().c_str());
  ASSERT_TRUE(byPath) << byPath.error().text;
  EXPECT_TRUE(FindFunction(*byPath, "curl_easy_init"));
  CloseLibrary(*byPath);
}

TEST(LibraryLoaderWindowsTest, ReportsTheLoadersTextForFilesThatAreNotLibcurl) {
  WorkingFolder scratch;
  const std::string notALibrary = (scratch.path / "vexlat-not-a-library.dll").string();
  std::ofstream(notALibrary) << "plain text, not a library\n";
  const struct {
    std::string file;
    const char* detail;  // part of the text
  } rows[] = {
      {(scratch.path / "missing" / "libcurl.dll").string(), "libcurl.dll"},
      {notALibrary, "vexlat-not-a-library.dll"},
      {"\xff\xfe-not-utf8.dll", "opening"},
      // A real library that lacks libcurl's functions: the first one looked up is named.
      {"kernel32.dll", "curl_global_init"},
  };
  for (const auto& row : rows) {
    auto curl = LoadCurlLibrary(row.file.c_str());
    ASSERT_FALSE(curl) << row.file;
    const std::string& text = curl.error().text;
    EXPECT_TRUE(text.starts_with(prefix)) << text;
    EXPECT_NE(text.find(row.detail), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace vexlat::network
