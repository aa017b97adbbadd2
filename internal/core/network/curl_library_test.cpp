/*
 * Exercises both ways to the function table: loading from a named file, which must fail with a
 * prefixed message for unsuitable files, and the process-wide set-up, which two threads request at
 * once. Only the latter keeps its outcome, so the failed loads cannot affect the second test.
 */
#include "internal/core/network/curl_library.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace vexlat::network {
namespace {

constexpr std::string_view prefix = "libcurl could not be loaded: ";

TEST(CurlLibraryTest, ReportsTheLoadersTextForFilesThatAreNotLibcurl) {
  const std::string notALibrary = ::testing::TempDir() + "vexlat-not-a-library.so";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // loader opens the file.
  std::ofstream(notALibrary) << "plain text, not a shared library\n";
  const struct {
    std::string file;
    const char* detail;  // part of the loader's own text
  } rows[] = {
      {"/nonexistent/folder/libcurl.so.4", "No such file"},
      {notALibrary, "vexlat-not-a-library.so"},
      // A real library that lacks libcurl's functions: the first one looked up is named.
      {"libc.so.6", "curl_global_init"},
  };
  for (const auto& row : rows) {
    auto curl = LoadCurlLibrary(row.file.c_str());
    ASSERT_FALSE(curl) << row.file;
    const std::string& text = curl.error().text;
    EXPECT_TRUE(text.starts_with(prefix)) << text;
    EXPECT_NE(text.find(row.detail), std::string::npos) << text;
  }
  std::remove(notALibrary.c_str());
}

TEST(CurlLibraryTest, SetsUpOnceForThreadsThatStartTogether) {
  // Each thread writes its own element, and both are read only after the joins, so no lock is
  // needed.
  Result<const CurlLibrary*> seen[2];
  std::thread first([&] { seen[0] = Curl(); });
  std::thread second([&] { seen[1] = Curl(); });
  first.join();
  second.join();
  ASSERT_TRUE(seen[0]) << seen[0].error().text;
  ASSERT_TRUE(seen[1]) << seen[1].error().text;
  EXPECT_EQ(*seen[0], *seen[1]);
  EXPECT_EQ(*Curl(), *seen[0]);

  // Every function was found, and the library answers through the table.
  const CurlLibrary& curl = **seen[0];
  EXPECT_STREQ(curl.easy_strerror(CURLE_OK), "No error");
  CURL* easy = curl.easy_init();
  ASSERT_NE(easy, nullptr);
  EXPECT_EQ(curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, 100L), CURLE_OK);
  // Starts at -1 so that the 0 expected before any transfer proves that libcurl wrote through the
  // pointer.
  long status = -1;
  EXPECT_EQ(curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status), CURLE_OK);
  EXPECT_EQ(status, 0);
  curl.easy_cleanup(easy);
}

}  // namespace
}  // namespace vexlat::network
