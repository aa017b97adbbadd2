// The table of libcurl names and their releases (libcurl_floor.csv) against the
// client's sources: every name the client passes to libcurl is in it, and none
// is newer than the floor the Debian package depends on, unless it is passed only
// to the newer releases that have it (its used_from column, as the code chooses).
#include <gtest/gtest.h>

#include "internal/core/network/option_forms.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace vexlat::network {
namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = VEXLAT_SOURCE_DIR;

// -1, 0 or 1 as release `a` is older than, the same as or newer than `b`,
// compared number by number ("7.9.8" < "7.10" == "7.10.0").
int compareReleases(const std::string& a, const std::string& b) {
  auto numbers = [](const std::string& text) {
    std::vector<long> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, '.');) parts.push_back(std::stol(part));
    return parts;
  };
  auto x = numbers(a), y = numbers(b);
  const auto size = std::max(x.size(), y.size());
  x.resize(size, 0);
  y.resize(size, 0);
  return x < y ? -1 : x > y ? 1 : 0;
}

bool isRelease(const std::string& text) {
  return !text.empty() && std::isdigit(static_cast<unsigned char>(text[0])) &&
         std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; });
}

// "7.85.0" as curl_version_info's version_num: 0x075500.
unsigned int versionNum(const std::string& release) {
  std::istringstream in(release);
  unsigned int num = 0;
  int parts = 0;
  for (std::string part; parts < 3 && std::getline(in, part, '.'); ++parts) num = num << 8 | std::stoul(part);
  return num << 8 * (3 - parts);
}

struct Row {
  std::string release;
  std::string usedFrom;  // empty: passed to every libcurl
};

// name -> its row, from the table's rows ("name,release,source[,used_from]").
std::map<std::string, Row> readTable() {
  std::map<std::string, Row> table;
  std::ifstream in(kSourceDir / "internal/core/network/libcurl_floor.csv");
  EXPECT_TRUE(in) << "no table of libcurl names";
  for (std::string line; std::getline(in, line);) {
    const auto first = line.find(',');
    const auto second = first == std::string::npos ? first : line.find(',', first + 1);
    if (second == std::string::npos || second + 1 == line.size()) continue;
    const std::string name = line.substr(0, first), release = line.substr(first + 1, second - first - 1);
    const auto third = line.find(',', second + 1);
    const std::string usedFrom = third == std::string::npos ? "" : line.substr(third + 1);
    const bool isName = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
      return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
    });
    if (!isName || !isRelease(release)) continue;
    EXPECT_TRUE(usedFrom.empty() || isRelease(usedFrom)) << name << ": used_from \"" << usedFrom << "\"";
    table[name] = {release, usedFrom};
  }
  return table;
}

// The source without its comments (a name in a comment is not used); string and
// character literals are kept, "//" inside them included.
std::string withoutComments(const std::string& source) {
  std::string out;
  out.reserve(source.size());
  for (std::size_t i = 0; i < source.size();) {
    const char c = source[i];
    if (c == '"' || c == '\'') {
      std::size_t end = i + 1;
      while (end < source.size() && source[end] != c && source[end] != '\n') end += source[end] == '\\' ? 2 : 1;
      end = std::min(end + 1, source.size());
      out.append(source, i, end - i);
      i = end;
    } else if (source.compare(i, 2, "//") == 0) {
      i = source.find('\n', i);
      if (i == std::string::npos) break;
    } else if (source.compare(i, 2, "/*") == 0) {
      const auto end = source.find("*/", i + 2);
      i = end == std::string::npos ? source.size() : end + 2;
      out += ' ';
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A function name as the loader looks it up or the code calls it: curl_ and
// lower-case letters or "_".
bool isFunctionName(std::string_view word) {
  return word.starts_with("curl_") && word.size() > 5 &&
         std::all_of(word.begin(), word.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; });
}

// An option or option value: one of libcurl's prefixes, "_", then upper-case
// letters, digits or "_".
bool isOptionName(std::string_view word) {
  static constexpr std::string_view kPrefixes[] = {
      "CURLOPT_",    "CURLINFO_",    "CURLSHOPT_", "CURLUPART_", "CURLU_",     "CURL_LOCK_DATA_",
      "CURLHEADER_", "CURL_GLOBAL_", "CURLAUTH_",  "CURLPROTO_", "CURLVERSION_", "CURLMOPT_",
      "CURLPIPE_"};
  return std::any_of(std::begin(kPrefixes), std::end(kPrefixes), [word](std::string_view prefix) {
    return word.size() > prefix.size() && word.starts_with(prefix) &&
           std::all_of(word.begin() + static_cast<std::ptrdiff_t>(prefix.size()), word.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
  });
}

// The libcurl names a source passes to libcurl: functions looked up through the
// loader (by their quoted names) or called directly, and the options and option
// values. Types, return codes and enum counts (*_LAST) are never handed over.
// A word scanner rather than std::regex: GCC 12's <regex> warns of uninitialised
// members at -O1, which the sanitizer builds' -Werror turns into an error.
std::set<std::string> namesUsedIn(const std::string& text) {
  const std::string source = withoutComments(text);
  std::set<std::string> names;
  for (std::size_t i = 0; i < source.size();) {
    if (!isWordChar(source[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < source.size() && isWordChar(source[end])) ++end;
    const std::string_view word(source.data() + i, end - i);
    const bool startsWord = i == 0 || !isWordChar(source[i - 1]);
    if (startsWord && !word.ends_with("_LAST")) {
      const bool quoted = i > 0 && source[i - 1] == '"' && end < source.size() && source[end] == '"';
      std::size_t next = end;
      while (next < source.size() && std::isspace(static_cast<unsigned char>(source[next]))) ++next;
      const bool called = next < source.size() && source[next] == '(';
      // The table's one list of functions names each as an entry's last argument: "X(member, curl_name)".
      std::size_t before = i;
      while (before > 0 && std::isspace(static_cast<unsigned char>(source[before - 1]))) --before;
      const bool listed = before > 0 && source[before - 1] == ',' && next < source.size() && source[next] == ')';
      if ((isFunctionName(word) && (quoted || called || listed)) || isOptionName(word)) names.emplace(word);
    }
    i = end;
  }
  return names;
}

// name -> the first client source that uses it; tests, fuzz targets and the
// example program are not the client.
std::map<std::string, std::string> namesTheClientUses() {
  std::map<std::string, std::string> used;
  for (const char* top : {"internal", "cmd"}) {
    for (const auto& entry : fs::recursive_directory_iterator(kSourceDir / top)) {
      const auto path = entry.path();
      const std::string file = path.filename().string();
      if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".hpp")) continue;
      if (file.ends_with("_test.cpp") || file.ends_with("_fuzz.cpp") || path.parent_path().filename() == "example")
        continue;
      std::ifstream in(path);
      const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (const auto& name : namesUsedIn(source)) used.emplace(name, fs::relative(path, kSourceDir).string());
    }
  }
  return used;
}

TEST(LibcurlFloorTest, FindsTheNamesWhereverTheyAreHandedToLibcurl) {
  const struct {
    const char* source;
    std::set<std::string> names;
  } cases[] = {
      {R"(find(library, "curl_url_strerror", curl.url_strerror))", {"curl_url_strerror"}},
      {"#define LIST(X) X(easy_init, curl_easy_init) \\\n  X(url_set,curl_url_set)", {"curl_easy_init", "curl_url_set"}},
      {"f(curl_easy_reset); g(x, curl_easy_reset + 1)", {}},
      {R"(curl.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");)", {"CURLOPT_PROTOCOLS_STR"}},
      {"CURL* easy = curl_easy_init ();", {"curl_easy_init"}},
      {"getinfo(e, CURLINFO_RESPONSE_CODE); {CURL_LOCK_DATA_DNS, CURLU_PATH_AS_IS, CURLUPART_URL}",
       {"CURLINFO_RESPONSE_CODE", "CURL_LOCK_DATA_DNS", "CURLU_PATH_AS_IS", "CURLUPART_URL"}},
      {R"(#include "internal/core/network/curl_library.hpp")", {}},
      {"// CURLSHOPT_UNSHARE reads an int\n/* CURLOPT_URL */ x;", {}},
      {R"(url = "https://host/*"; set(CURLOPT_HTTPGET); c = '"'; set(CURLOPT_NOSIGNAL) // CURLOPT_VERBOSE)",
       {"CURLOPT_HTTPGET", "CURLOPT_NOSIGNAL"}},
      {"std::array<std::mutex, CURL_LOCK_DATA_LAST> m; curl_off_t n; curl_slist* l; rc != CURLE_OK && CURLUE_OK", {}},
      {"setopt(e, CURLOPT_PROXYAUTH, long(CURLAUTH_ANY)); setopt(e, CURLOPT_PROTOCOLS, CURLPROTO_HTTPS); "
       "curl.version_info(CURLVERSION_FIRST)",
       {"CURLOPT_PROXYAUTH", "CURLAUTH_ANY", "CURLOPT_PROTOCOLS", "CURLPROTO_HTTPS", "CURLVERSION_FIRST"}},
  };
  for (const auto& c : cases) EXPECT_EQ(namesUsedIn(c.source), c.names) << c.source;
}

TEST(LibcurlFloorTest, ComparesReleasesByNumber) {
  EXPECT_LT(compareReleases("7.9.8", "7.10"), 0);
  EXPECT_EQ(compareReleases("7.10", "7.10.0"), 0);
  EXPECT_GT(compareReleases("7.85.0", "7.80.0"), 0);
  EXPECT_GT(compareReleases("8.0", "7.88.1"), 0);
}

TEST(LibcurlFloorTest, ReadsReleasesAsLibcurlNumbersThem) {
  EXPECT_EQ(versionNum("7.85.0"), 0x075500u);
  EXPECT_EQ(versionNum("7.88.1"), 0x075801u);
  EXPECT_EQ(versionNum("7.10"), 0x070a00u);
}

// The names passed only from a release on, and the form the code chooses for each.
const std::map<std::string, bool OptionForms::*> kChosenAtRunTime = {
    {"CURLOPT_PROTOCOLS_STR", &OptionForms::protocolsAsText},
    {"CURLOPT_QUICK_EXIT", &OptionForms::quickExit},
};

TEST(LibcurlFloorTest, EveryNameTheClientUsesIsInTheTableAndNotNewerThanTheFloor) {
  const auto table = readTable();
  const auto used = namesTheClientUses();
  // Named only in the list of the table's functions: the scan must see those names too.
  ASSERT_TRUE(used.contains("curl_easy_init") && used.contains("CURLOPT_WRITEFUNCTION")) << "the scan finds nothing";
  for (const auto& [name, file] : used) {
    const auto row = table.find(name);
    if (row == table.end()) {
      ADD_FAILURE() << name << " (used in " << file << ") is not in libcurl_floor.csv: add it with the release "
                    << "that brought it, from curl's documentation";
      continue;
    }
    const auto& [release, usedFrom] = row->second;
    if (usedFrom.empty()) {
      EXPECT_LE(compareReleases(release, VEXLAT_LIBCURL_FLOOR), 0)
          << name << " came with libcurl " << release << ", after the package's floor " << VEXLAT_LIBCURL_FLOOR;
      continue;
    }
    // Passed only from used_from on: that is when the code chooses it, and libcurl has it by then.
    EXPECT_GE(compareReleases(usedFrom, release), 0) << name << " used from " << usedFrom << ", before " << release;
    const auto chosen = kChosenAtRunTime.find(name);
    if (chosen == kChosenAtRunTime.end()) {
      ADD_FAILURE() << name << " has a used_from release but no run-time choice in option_forms.hpp";
      continue;
    }
    EXPECT_FALSE(ChooseOptionForms(versionNum(usedFrom) - 1).*(chosen->second)) << name << " before " << usedFrom;
    EXPECT_TRUE(ChooseOptionForms(versionNum(usedFrom)).*(chosen->second)) << name << " from " << usedFrom;
  }
}

TEST(LibcurlFloorTest, TheFloorIsTheNewestReleaseTheClientAlwaysUsesOrTheOldestSystems) {
  const auto table = readTable();
  const auto used = namesTheClientUses();
  std::string newest = VEXLAT_OLDEST_SYSTEM_LIBCURL;
  for (const auto& [name, row] : table) {
    // A row the client no longer uses could hold the floor up for nothing.
    EXPECT_TRUE(used.contains(name)) << name << " is in libcurl_floor.csv but the client does not use it";
    if (row.usedFrom.empty() && compareReleases(row.release, newest) > 0) newest = row.release;
  }
  for (const auto& [name, field] : kChosenAtRunTime) {
    EXPECT_TRUE(table.contains(name) && !table.at(name).usedFrom.empty()) << name << " needs a used_from release";
  }
  EXPECT_EQ(compareReleases(newest, VEXLAT_LIBCURL_FLOOR), 0) << newest << " vs " << VEXLAT_LIBCURL_FLOOR;
}

}  // namespace
}  // namespace vexlat::network
