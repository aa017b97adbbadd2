#include "internal/core/service/pull_formats.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <span>
#include <sstream>
#include <string>

// The manual page's FORMATS section lists what the guard's tables hold, so
// that a row added to a table without the page (or the other way) shows.
namespace vexlat::service::formats {
namespace {

// The words of the FORMATS section as the page shows them: roff's escapes
// undone, the commas and full stops after a word dropped.
std::set<std::string> formatsSectionWords() {
  std::ifstream in(VEXLAT_SOURCE_DIR "/docs/vexlat.1.in");
  std::stringstream page;
  page << in.rdbuf();
  std::string text = page.str();
  const auto start = text.find("\n.SH FORMATS\n");
  if (start == std::string::npos) return {};
  const auto end = text.find("\n.SH ", start + 1);
  text = text.substr(start, end - start);
  for (const std::string escape : {"\\%", "\\&", "\\-"}) {
    for (auto at = text.find(escape); at != std::string::npos; at = text.find(escape, at)) {
      text.replace(at, escape.size(), escape == "\\-" ? "-" : "");
    }
  }
  std::set<std::string> words;
  std::istringstream in2(text);
  for (std::string word; in2 >> word;) {
    while (!word.empty() && (word.back() == ',' || word.back() == '.')) word.pop_back();
    words.insert(word);
  }
  return words;
}

TEST(PullFormatsTest, TheManualPageListsEveryRow) {
  const std::set<std::string> words = formatsSectionWords();
  ASSERT_FALSE(words.empty()) << "no FORMATS section in docs/vexlat.1.in";
  for (const Row& row : kTranslationExtensions) {
    EXPECT_TRUE(words.contains("." + std::string(row.name))) << "." << row.name;
    EXPECT_FALSE(row.why.empty()) << row.name;
  }
  for (const auto& table : {std::span<const Row>(kCodeNames), std::span<const Row>(kCodeFolders),
                            std::span<const Row>(kToolFiles)}) {
    for (const Row& row : table) {
      EXPECT_TRUE(words.contains(std::string(row.name))) << row.name;
      EXPECT_FALSE(row.why.empty()) << row.name;
    }
  }
  // The code formats are translation formats.
  for (std::string_view code : kCodeExtensions) {
    EXPECT_TRUE(std::ranges::any_of(kTranslationExtensions, [&](const Row& row) { return row.name == code; }))
        << code;
  }
}

}  // namespace
}  // namespace vexlat::service::formats
