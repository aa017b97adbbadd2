/*
 * Checks the text conversion, the error messages and the closing of handles through real system
 * calls. The message checks compare with strerror or look only at the ends of the text, so they do
 * not depend on a library's exact wording.
 */
#include "internal/sys/windows.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace vexlat::sys {
namespace {

TEST(WindowsTest, WideTakesUtf8AndRefusesTheRest) {
  // The explicit length 3 in the last case keeps the NUL inside the string; built from the bare
  // literal, both sides would end after "a" and the case would prove nothing.
  const struct {
    std::string utf8;
    std::wstring wide;
  } cases[] = {
      {"", L""},
      {"strings.xml", L"strings.xml"},
      {"values-fr/\xc3\xa9\xe2\x82\xac", L"values-fr/\u00e9\u20ac"},
      {"\xf0\x9f\x98\x80", L"\U0001F600"},     // a surrogate pair
      {"bad\xff", L""},                         // not UTF-8: every call refuses ""
      {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(Wide(c.utf8), c.wide) << c.utf8;
}

// The texts read as on POSIX where the C library has a word for the error.
TEST(WindowsTest, ErrorTextsReadAsOnPosix) {
  const struct {
    DWORD error;
    int err;
  } mapped[] = {
      {ERROR_FILE_NOT_FOUND, ENOENT}, {ERROR_ACCESS_DENIED, EACCES},       {ERROR_FILE_EXISTS, EEXIST},
      {ERROR_DISK_FULL, ENOSPC},      {ERROR_OPERATION_ABORTED, ECANCELED}, {ERROR_WRITE_PROTECT, EROFS},
  };
  for (const auto& c : mapped) {
    EXPECT_EQ(ErrnoOf(c.error), c.err) << c.error;
    EXPECT_EQ(WinErrorText("opening", "a/b.json", c.error), std::string("opening a/b.json: ") + std::strerror(c.err));
  }
  // This code has no errno in the mapping, so the reason comes from the system and only its prefix
  // and trimmed end can be checked.
  EXPECT_EQ(ErrnoOf(ERROR_INVALID_HANDLE), 0);
  const std::string own = WinErrorText("Cannot write to", "standard output", ERROR_INVALID_HANDLE);
  EXPECT_EQ(own.rfind("Cannot write to standard output: ", 0), 0u) << own;
  EXPECT_NE(own.back(), '.') << own;
  EXPECT_NE(own.back(), '\n') << own;
  EXPECT_EQ(WinErrorText("finding", "f", 0x2000FFFF), "finding f: system error " + std::to_string(0x2000FFFF));
}

TEST(WindowsTest, AHandleIsClosedWithItsScope) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  HANDLE copy = nullptr;
  // The duplicate is a second handle to the same event. It keeps the object alive after `held`
  // closes `event`, so the last check tells closing one handle from destroying the object.
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), event, GetCurrentProcess(), &copy, 0, FALSE,
                              DUPLICATE_SAME_ACCESS));
  { const Handle held(event); }
  DWORD flags = 0;
  EXPECT_FALSE(GetHandleInformation(event, &flags)) << "still open";
  { const Handle none(INVALID_HANDLE_VALUE); }
  EXPECT_TRUE(GetHandleInformation(copy, &flags)) << "another handle to the same object stays open";
  CloseHandle(copy);
}

}  // namespace
}  // namespace vexlat::sys
