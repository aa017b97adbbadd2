/*
 * Checks, through real reads and writes, what the file helpers return and what they leave on disk,
 * above all after a failure. Each test names its files relative to the working folder and sets
 * them up itself. Error texts are compared whole or by their opening words, so rewording a message
 * in the helpers breaks tests here. Many cases also pin the order in which the helpers judge their
 * input, since a refusal must come before anything is made.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "internal/core/domain/records.hpp"
#include "internal/core/file/file.hpp"
#include "internal/core/file/scratch_folder_test.hpp"

// What the file helpers do alike on every system: checks, failures, and what
// a failure leaves behind.
namespace vexlat::file {
namespace {

namespace fs = std::filesystem;

class PortableFileTest : public ScratchFolderTest {};

TEST_F(PortableFileTest, GetDataFromFileReadsEverythingOrFails) {
  // Longer than the 65536-byte read buffer, so the reader has to loop: three full buffers give
  // 196608 bytes, and 3392 remain. The pattern includes zero bytes, which must not end the data
  // early.
  std::string data(200000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  write("data", data);
  // The bound is inclusive: a file of exactly `maxBytes` is still read.
  auto r = GetDataFromFile("data", data.size(), "200000 bytes");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, data);
  auto missing = GetDataFromFile("missing", data.size(), "200000 bytes");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "open missing: No such file or directory");
}

TEST_F(PortableFileTest, FailedJsonWriteLeavesNothingBehind) {
  domain::Language lang{};
  fs::create_directory("taken");  // a folder stands where the file should go
  write("taken/keep", "x");
  // The temporary file is written in full first; only the rename onto the folder fails, and this
  // path has no direct write to fall back on.
  auto r = CreateFormatedJsonFile("taken", lang);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().text.starts_with("rename .json-")) << "hidden beside the target: " << r.error().text;
  EXPECT_TRUE(fs::is_directory("taken"));
  EXPECT_TRUE(leftovers().empty());

  // Unlike the base64 write, the JSON write does not make a missing folder.
  auto noFolder = CreateFormatedJsonFile("absent/out.json", lang);
  ASSERT_FALSE(noFolder);
  EXPECT_NE(noFolder.error().text.find("No such file or directory"), std::string::npos);
}

TEST_F(PortableFileTest, SaveBase64ChecksInputBeforePath) {
  struct Row {
    std::string base64, folder, path, error;
  };
  // Starts with the quote that closes the path in the message.
  const std::string notPlain = "\": its path is not a plain path below its folder";
  // The rows follow the order of the checks: empty payload, empty path, unclean path, then
  // decoding. In the first row both inputs are empty, and the payload is the one reported.
  const Row rows[] = {
      {"", "", "", "empty base64 input"},
      {"", "", "out", "empty base64 input"},
      {"YQ==", "", "", "empty path"},
      {"YQ==", "out/", "", "empty path"},
      {"YQ=", "", "out", "illegal base64 data at input byte 2"},
      {"YQ=", "out/", "x", "illegal base64 data at input byte 2"},
      // Below the containing folder the path must already be clean: nothing climbs out of it.
      {"YQ==", "out/", "../escaped", "Refusing to write the file \"out/../escaped" + notPlain},
      {"YQ==", "", "a/./b", "Refusing to write the file \"a/./b" + notPlain},
      {"YQ==", "", "a//b", "Refusing to write the file \"a//b" + notPlain},
      {"YQ==", "", "a/", "Refusing to write the file \"a/" + notPlain},
      {"YQ==", "", "/etc/x", "Refusing to write the file \"/etc/x" + notPlain},
  };
  for (const Row& row : rows) {
    auto r = SaveBase64ToFile(row.base64, row.folder, ElementsOf(row.path));
    ASSERT_FALSE(r) << row.folder << row.path;
    EXPECT_EQ(r.error().text, row.error);
  }
  // An element is one name: a "/" inside one would let the walk climb or follow a link.
  const struct {
    std::vector<std::string> elements;
    std::string shown;
  } smuggled[] = {
      {{"../escaped"}, "out/../escaped"},
      {{"a", "b/c.json"}, "out/a/b/c.json"},
      {{"a/", "c.json"}, "out/a//c.json"},
  };
  for (const auto& row : smuggled) {
    // The elements are passed as they are, without ElementsOf, so that a "/" stays inside a name.
    auto r = SaveBase64ToFile("YQ==", "out/", row.elements);
    ASSERT_FALSE(r) << row.shown;
    EXPECT_EQ(r.error().text, "Refusing to write the file \"" + row.shown + notPlain);
  }
  // Must be refused before the write takes `elements.back()` and `size() - 1`, which need at least
  // one element.
  auto none = SaveBase64ToFile("YQ==", "out/", {});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().text, "empty path");
  EXPECT_TRUE(fs::is_empty(".")) << "nothing made, not even the containing folder";
}

// A file that already holds the bytes is not written again: its time stays and
// no temporary file is left; one of the same length with other bytes is replaced.
TEST_F(PortableFileTest, SaveBase64LeavesAFileThatHoldsTheBytes) {
  // A year back, so that a rewrite cannot land on the same time by chance.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
  const struct {
    const char* name;
    const char* before;
    Saved saved;
  } rows[] = {
      {"same.json", "abc", Saved::Unchanged},
      {"other.json", "abd", Saved::Written},
      {"longer.json", "abcd", Saved::Written},
  };
  for (const auto& row : rows) {
    write(row.name, row.before);
    fs::last_write_time(row.name, old);
    const auto before = fs::last_write_time(row.name);  // as the file system keeps it
    // "YWJj" decodes to "abc", the content each row must end with.
    const auto r = SaveBase64ToFile("YWJj", "", {row.name});
    ASSERT_TRUE(r) << row.name << ": " << r.error().text;
    EXPECT_EQ(*r, row.saved) << row.name;
    EXPECT_EQ(read(row.name), "abc") << row.name;
    EXPECT_EQ(fs::last_write_time(row.name) == before, row.saved == Saved::Unchanged) << row.name;
  }
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(PortableFileTest, SaveBase64FailuresLeaveNoTrace) {
  fs::create_directory("target");
  write("target/keep", "x");
  // The rename error is handed to the direct write, and it is still what the caller sees when that
  // fails too.
  auto folder = SaveBase64ToFile("YWJj", "", {"target"});
  ASSERT_FALSE(folder);
  EXPECT_TRUE(folder.error().text.starts_with("rename .tmp-")) << folder.error().text;
  EXPECT_TRUE(fs::is_directory("target"));
  EXPECT_TRUE(leftovers().empty());

  write("afile", "x");
  auto blocked = SaveBase64ToFile("YWJj", "", ElementsOf("afile/sub/out"));
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().text, "open afile: Not a directory");
  EXPECT_EQ(read("afile"), "x");
  // The same obstacle, now within the containing folder, which is made when missing: the failing
  // step is a mkdir, not an open.
  auto blockedAbove = SaveBase64ToFile("YWJj", "afile/sub/", {"out"});
  ASSERT_FALSE(blockedAbove);
  EXPECT_EQ(blockedAbove.error().text, "mkdir afile: Not a directory");

  // The payload is decoded before the folder is opened, so "new" is never made.
  auto bad = SaveBase64ToFile("!!!!", "new/", {"out"});
  ASSERT_FALSE(bad);
  EXPECT_FALSE(fs::exists("new"));
}

}  // namespace
}  // namespace vexlat::file
