#include "internal/core/service/pull_formats.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The manual page's FORMATS section lists what the guard's tables hold, each
// table in a subsection of its own (a tool file in each subsection of its
// scopes), so that a row added to a table without the page (or the other way) shows.
namespace vexlat::service::formats {
namespace {

using Words = std::set<std::string>;

// The words of each subsection (".SS") of the FORMATS section, as the page
// shows them: roff's escapes undone, the commas and full stops after a word
// dropped. The words before the first subsection are under "".
std::map<std::string, Words> formatsSubsections() {
  std::ifstream in(VEXLAT_SOURCE_DIR "/docs/vexlat.1.in");
  std::stringstream page;
  page << in.rdbuf();
  std::string text = page.str();
  const auto start = text.find("\n.SH FORMATS\n");
  if (start == std::string::npos) return {};
  const auto end = text.find("\n.SH ", start + 1);
  text = text.substr(start, end - start);
  for (const std::string escape : {"\\%", "\\&", "\\-", "\\(rq", "\\(lq"}) {
    for (auto at = text.find(escape); at != std::string::npos; at = text.find(escape, at)) {
      text.replace(at, escape.size(), escape == "\\-" ? "-" : "");
    }
  }
  std::map<std::string, Words> sections;
  std::string section;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(".SS ")) {
      section = line.substr(4);
      continue;
    }
    std::istringstream in2(line);
    for (std::string word; in2 >> word;) {
      while (!word.empty() && (word.back() == ',' || word.back() == '.' || word.back() == ')')) word.pop_back();
      if (word.starts_with('(')) word.erase(0, 1);
      sections[section].insert(word);
    }
  }
  return sections;
}

template <class Table, class NameOf>
void expectListed(const Words& words, const Table& table, NameOf nameOf, const std::string& where) {
  EXPECT_FALSE(words.empty()) << "no subsection \"" << where << "\" in FORMATS";
  for (const auto& row : table) {
    EXPECT_TRUE(words.contains(nameOf(row))) << nameOf(row) << " in \"" << where << "\"";
    EXPECT_FALSE(row.why.empty()) << nameOf(row);
  }
}

TEST(PullFormatsTest, TheManualPageListsEveryTable) {
  auto sections = formatsSubsections();
  ASSERT_FALSE(sections.empty()) << "no FORMATS section in docs/vexlat.1.in";
  const auto name = [](const auto& row) { return std::string(row.name); };
  expectListed(sections[""], kTranslationExtensions, [](const Row& row) { return "." + std::string(row.name); },
               "");
  expectListed(sections["Tests, stories and benchmarks"], kTestWords,
               [](const TestWord& row) { return std::string(row.word); }, "Tests, stories and benchmarks");
  expectListed(sections["Names that frameworks load"], kCodeNames, name, "Names that frameworks load");
  expectListed(sections["Folders that frameworks load"], kCodeFolderRuns, name, "Folders that frameworks load");
  expectListed(sections["Folders of code"], kCodeFolders, name, "Folders of code");
  expectListed(sections["Default paths"], kTranslationFolders, name, "Default paths");
  const std::pair<unsigned, const char*> scopes[] = {{kAnywhere, "Files that tools obey, anywhere"},
                                                     {kWorkingFolder, "Files that tools obey in the working folder"},
                                                     {kConfigRoot, "Files that tools obey in a config folder"},
                                                     {kClasspathRoot, "Files that tools obey in a classpath root"}};
  for (const auto& [scope, where] : scopes) {
    std::vector<ToolFile> rows;
    std::ranges::copy_if(kToolFiles, std::back_inserter(rows),
                         [scope](const ToolFile& row) { return (row.scope & scope) != 0; });
    expectListed(sections[where], rows, name, where);
  }
  // A code name below a folder says which.
  for (const CodeName& row : kCodeNames) {
    if (!row.under.empty()) {
      EXPECT_TRUE(sections["Names that frameworks load"].contains(std::string(row.under) + "/")) << row.name;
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
