/*
 * Drives Get over real connections to a sandbox service process and checks both ends: the decoded
 * value or error text here, and the sandbox's log of what arrived there. Tests plant JSON rules
 * that shape the answers; without a matching rule the sandbox gives its built-in ones, such as
 * version 0.12.3 and three projects. The process is shared, so the fixture clears its rules and
 * log and resets the configuration before each test. Environment variables and proxy settings are
 * outside that reset: a test that changes them puts them back itself, ahead of assertions that
 * could return early.
 */
#include "internal/core/network/request.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "internal/core/conf/conf.hpp"
#include "internal/core/network/curl_library.hpp"
#include "internal/core/domain/records.hpp"
#include "internal/version.hpp"
#include "tests/support/sandbox_process.hpp"

namespace vexlat::network {
namespace {

using testsupport::SandboxProcess;

// What the caller passes to Get; the base URL already ends in "/api", so the sandbox sees the
// longer path below, and rules and log checks must use that one.
constexpr const char* versionPath = "/metadata/cli-version";
constexpr const char* versionApiPath = "/api/metadata/cli-version";

class GetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox().ClearRules();
    sandbox().ClearLog();
    conf::ResetInstanceForTesting();
    // Set after the reset, so that the key belongs to the instance the test will use.
    conf::SetApiKey("vexlat-demo-key");
  }
  void TearDown() override { conf::ResetInstanceForTesting(); }

  static SandboxProcess& sandbox() { return SandboxProcess::Shared(); }
  static const std::string& base() { return sandbox().BaseUrl(); }

  // A rule answering the version path with `status` and `body`.
  static void answer(int status, const std::string& body) {
    // Rules pile up until ClearRules. TurnsEveryOtherStatusIntoItsError adds one per row without
    // clearing, so it relies on the newest matching rule winning.
    sandbox().AddRule(versionRuleJson(status, body));
  }
  // The body becomes a JSON string inside the rule, so its quotes and backslashes are escaped:
  // {"major": 9} goes in as {\"major\": 9}. Control characters are not escaped, so a body with a
  // line break would make the rule invalid JSON.
  static std::string versionRuleJson(int status, const std::string& body) {
    std::string escaped;
    for (char c : body) {
      if (c == '"' || c == '\\') escaped.push_back('\\');
      escaped.push_back(c);
    }
    return std::string(R"({"path": ")") + versionApiPath + R"(", "status": )" + std::to_string(status) +
           R"(, "body": ")" + escaped + "\"}";
  }
  // As a fixture member it is built before SetUp and destroyed after TearDown, one for each test.
  testsupport::ScratchDir scratch_;
};

// Plants no rule, so the expected numbers and names are those of the sandbox's built-in data.
TEST_F(GetTest, DecodesTheAnswerAndSendsTheKey) {
  auto version = Get<domain::Version>(versionPath, base());
  ASSERT_TRUE(version) << version.error().text;
  EXPECT_EQ(version->Major, 0);
  EXPECT_EQ(version->Minor, 12);
  EXPECT_EQ(version->Patch, 3);
  EXPECT_TRUE(version->Latest);

  auto projects = Get<std::vector<domain::Project>>("/cli/projects", base());
  ASSERT_TRUE(projects) << projects.error().text;
  ASSERT_EQ(projects->size(), 3u);
  EXPECT_EQ((*projects)[0].Name, "Shop app");

  const auto log = sandbox().Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].path, versionApiPath);  // base and path joined with nothing between
  EXPECT_EQ(log[1].path, "/api/cli/projects");
  EXPECT_TRUE(log[0].hasApiKey);
  EXPECT_EQ(log[0].apiKey, "vexlat-demo-key");
  EXPECT_EQ(log[0].connection, log[1].connection) << "successive calls reuse one connection";
}

// libcurl drops a header written as a name and a colon with no value, so an empty key needs its
// own handling to be sent at all. That is why presence and value are checked separately; two
// blanks must arrive as an empty value too.
TEST_F(GetTest, SendsAnEmptyKeyAsAnEmptyHeader) {
  for (const char* key : {"", "  "}) {
    // Each pass expects a single log entry, so the one from the pass before has to go.
    sandbox().ClearLog();
    conf::SetApiKey(key);
    auto status = Get<domain::Version>(versionPath, base());
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().text, "Unauthorized status code: 401");
    const auto log = sandbox().Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].hasApiKey) << "key \"" << key << "\"";
    EXPECT_EQ(log[0].apiKey, "");
  }
}

// Copied as it stands into a header, this key would end the line at the CR LF and add X-Injected
// as a header of its own. The empty log shows that the call fails before anything is sent.
TEST_F(GetTest, RefusesAKeyThatWouldSplitTheHeader) {
  conf::SetApiKey("vexlat-demo-key\r\nX-Injected: 1");
  EXPECT_FALSE(Get<domain::Version>(versionPath, base()));
  EXPECT_TRUE(sandbox().Log().empty());
}

// 201 and 204 count as success in HTTP, yet are errors here. None of these statuses is one the
// retry policy tries again, so one request per row is right whatever the number of retries.
TEST_F(GetTest, TurnsEveryOtherStatusIntoItsError) {
  const struct {
    int status;
    const char* text;
  } rows[] = {
      {401, "Unauthorized status code: 401"}, {403, "Forbidden status code: 403"},
      {201, "Unexpected status code: 201"},   {204, "Unexpected status code: 204"},
      {301, "Unexpected status code: 301"},   {500, "Unexpected status code: 500"},
  };
  for (const auto& row : rows) {
    sandbox().ClearLog();
    // A valid answer body: only the status may decide.
    answer(row.status, R"({"major": 9, "minor": 9, "patch": 9})");
    auto status = Get<domain::Version>(versionPath, base());
    ASSERT_FALSE(status) << row.status << ": only a 200 answer is decoded";
    EXPECT_EQ(status.error().text, row.text);
    EXPECT_EQ(sandbox().Log().size(), 1u) << row.status << ": exactly one request, no redirect followed";
  }
}

// Only the exchange is tried again, as the policy says; each attempt is told
// before its wait, and the last failure is the error.
TEST_F(GetTest, TriesAgainAsThePolicySays) {
  // One onRetry call, kept whole so that a row can compare the full sequence with a single ==.
  // nextAttempt starts at 2 and maxAttempts is the retries plus the first attempt: 3 retries give
  // {503, 2, 4, 0 ms}.
  struct Told {
    int status;
    int nextAttempt;
    int maxAttempts;
    std::chrono::milliseconds wait;
    bool operator==(const Told&) const = default;
  };
  // "Retry-After": "0" keeps the waits at zero, so the rows run without back-off. With "times": 1
  // the first rule is spent after one answer and the built-in version follows.
  const struct {
    const char* name;
    std::vector<std::string> rules;
    int retries;
    bool decodes;
    // An empty text is found in any string, so for the unreadable answer the kind alone is
    // decisive.
    const char* error;  // a part of the error when it does not
    ErrorKind kind;
    // One more than the entries in told, since each retry is announced once: two announcements for
    // the 429 row, three requests.
    std::size_t requests;
    std::vector<Told> told;
  } rows[] = {
      {"a 503 once, then the answer",
       {R"({"path": "/api/metadata/cli-version", "status": 503, "times": 1, "headers": {"Retry-After": "0"}})"},
       3, true, "", ErrorKind::Other, 2, {{503, 2, 4, std::chrono::milliseconds(0)}}},
      {"a 429 every time, retries spent",
       {R"({"path": "/api/metadata/cli-version", "status": 429, "headers": {"Retry-After": "0"}})"},
       2, false, "Unexpected status code: 429", ErrorKind::HttpStatus, 3,
       {{429, 2, 3, std::chrono::milliseconds(0)}, {429, 3, 3, std::chrono::milliseconds(0)}}},
      {"no retries", {R"({"path": "/api/metadata/cli-version", "status": 503, "headers": {"Retry-After": "0"}})"},
       0, false, "Unexpected status code: 503", ErrorKind::HttpStatus, 1, {}},
      {"a 401 is final", {R"({"path": "/api/metadata/cli-version", "status": 401, "headers": {"Retry-After": "0"}})"},
       3, false, "Unauthorized status code: 401", ErrorKind::HttpStatus, 1, {}},
      {"an answer that does not read is final", {versionRuleJson(200, "<html>maintenance</html>")}, 3, false, "",
       ErrorKind::Unreadable, 1, {}},
  };
  for (const auto& row : rows) {
    // Rules without "times" outlive their row and would answer the next one.
    sandbox().ClearRules();
    sandbox().ClearLog();
    for (const auto& rule : row.rules) sandbox().AddRule(rule);
    std::vector<Told> told;
    Attempts attempts{.policy = {.retries = row.retries}};
    // Get calls this while it runs, on each retry; told is declared before attempts and so
    // outlives the reference captured here.
    attempts.onRetry = [&told](const Error& failure, int next, int most, std::chrono::milliseconds wait) {
      told.push_back({failure.httpStatus, next, most, wait});
    };
    auto version = Get<domain::Version>(versionPath, base(), attempts);
    if (row.decodes) {
      EXPECT_TRUE(version) << row.name << ": " << version.error().text;
    } else {
      ASSERT_FALSE(version) << row.name;
      EXPECT_NE(version.error().text.find(row.error), std::string::npos) << row.name << ": " << version.error().text;
      EXPECT_EQ(version.error().kind, row.kind) << row.name;
    }
    EXPECT_EQ(sandbox().Log().size(), row.requests) << row.name;
    EXPECT_EQ(told, row.told) << row.name;
  }
}

// The reader stops at the end of the first complete value, so neither the words nor the second
// object, with its major of 7, changes the result.
TEST_F(GetTest, IgnoresTextAfterTheFirstValue) {
  answer(200, R"({"major": 1, "minor": 2, "patch": 3} and then some {"major": 7})");
  auto version = Get<domain::Version>(versionPath, base());
  ASSERT_TRUE(version) << version.error().text;
  EXPECT_EQ(version->Major, 1);
  EXPECT_EQ(version->Patch, 3);
}

// Served with status 200, so the failure has to come from decoding: nothing at all, a cut-off
// object, no JSON, a string for a number, an array for an object, and a fraction for an integer.
TEST_F(GetTest, FailsOnBodiesThatAreNotTheExpectedJson) {
  for (const char* body : {"", "{\"major\": ", "not json", R"({"major": "one"})", "[1, 2]",
                           R"({"major": 1.5})"}) {
    answer(200, body);
    auto status = Get<domain::Version>(versionPath, base());
    ASSERT_FALSE(status) << "body: " << body;
    EXPECT_FALSE(status.error().text.empty());
  }
}

// The bound depends on the type asked for. "0," repeated 9 << 20 times is 18,874,368 bytes, over
// the 16,777,216 of 16 MiB but well within an export's 1 GiB. Sixteen bytes repeated (1 << 26) + 1
// times come to 1 GiB plus 16. Chunked answers announce no length, so there the bound has to be
// applied while bytes arrive.
TEST_F(GetTest, RefusesBodiesBeyondTheBoundOfTheirAnswer) {
  constexpr const char* exportPath = "/codec/export/p/fr/json";
  const struct {
    const char* path;
    int status;
    const char* body;
    long long repeat;
    bool chunked;
    const char* error;  // the exact error, or null for the reader's own
  } rows[] = {
      // 18 MB, announced by Content-Length, or sent in chunks without one.
      {versionPath, 200, "0,", 9 << 20, false, "The service's answer is larger than 16 MiB"},
      {versionPath, 200, "0,", 9 << 20, true, "The service's answer is larger than 16 MiB"},
      // Exactly at the bound: read, and refused by the reader.
      {versionPath, 200, " ", 16 << 20, true, nullptr},
      // An export may be larger; beyond 1 GiB its Content-Length alone refuses it.
      {exportPath, 200, "0,", 9 << 20, true, nullptr},
      {exportPath, 200, "0123456789abcdef", (1 << 26) + 1, false, "The service's answer is larger than 1 GiB"},
      // A refused status stays the error, whatever the size.
      {versionPath, 500, "0,", 9 << 20, false, "Unexpected status code: 500"},
  };
  for (const auto& row : rows) {
    const std::string where =
        std::string(row.path) + " x" + std::to_string(row.repeat) + (row.chunked ? " chunked" : "");
    // "times": 1 spends the rule on this row's request, so it cannot answer a later row on the
    // same path.
    sandbox().AddRule(std::string(R"({"path": "/api)") + row.path + R"(", "status": )" + std::to_string(row.status) +
                      R"(, "body": ")" + row.body + R"(", "repeat": )" + std::to_string(row.repeat) +
                      R"(, "chunked": )" + (row.chunked ? "true" : "false") + R"(, "times": 1})");
    // Each answer's own bound: an export's, or every other answer's.
    Status status;
    // Wrapped in a string_view to compare characters; two const char* would compare addresses.
    if (std::string_view(row.path) == exportPath) {
      // The two result types are reduced to one Status, so the checks below serve both; a success
      // leaves it as it was initialised.
      if (auto file = Get<std::optional<domain::CodecFile>>(row.path, base()); !file) status = Fail(file.error().text);
    } else {
      if (auto version = Get<domain::Version>(row.path, base()); !version) status = Fail(version.error().text);
    }
    ASSERT_FALSE(status) << where;
    if (row.error != nullptr) {
      EXPECT_EQ(status.error().text, row.error) << where;
    } else {
      // A null error means that the size was accepted and the JSON reader refused the content,
      // which its message shows.
      EXPECT_NE(status.error().text.find("json"), std::string::npos) << where << ": " << status.error().text;
    }
  }
}

// The body has 36 characters; one each half second would take about 18 seconds. Bytes keep coming,
// so a check for a silent connection would not end it, only a limit on the whole time. The window
// of 4.5 to 8 seconds also leaves no room for a second attempt of the same length.
TEST_F(GetTest, StopsAStalledBodyAtTheTimeLimit) {
  sandbox().AddRule(std::string(R"({"path": ")") + versionApiPath +
                    R"(", "status": 200, "body": "{\"major\": 1, \"minor\": 2, \"patch\": 3}",
                        "drip": {"chunk": 1, "interval": 0.5}})");
  // A steady clock, so that a change of the system time cannot distort the measurement.
  const auto start = std::chrono::steady_clock::now();
  auto status = Get<domain::Version>(versionPath, base());
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(status);
  EXPECT_NE(status.error().text.find("timed out"), std::string::npos) << status.error().text;
  EXPECT_GE(elapsed, std::chrono::milliseconds(4500));
  EXPECT_LT(elapsed, std::chrono::seconds(8));
}

TEST_F(GetTest, RefusesACertificateFromAnotherCa) {
  const std::string trusted = sandbox().CaFile();
  testsupport::SetEnvironment("SSL_CERT_FILE", sandbox().UntrustedCaFile().c_str());
  auto status = Get<domain::Version>(versionPath, base());
  // Put back before the first ASSERT, which returns from the test on failure and would leave later
  // tests with the wrong CA.
  testsupport::SetEnvironment("SSL_CERT_FILE", trusted.c_str());
  ASSERT_FALSE(status);
  // OpenSSL says "certificate"; Schannel names CertGetCertificateChain.
  std::string text = status.error().text;
  // Lower-cased because the Schannel name holds "Certificate" with a capital. The unsigned char
  // parameter matters: tolower is undefined for negative char values.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  EXPECT_NE(text.find("certificate"), std::string::npos) << status.error().text;
  EXPECT_TRUE(sandbox().Log().empty()) << "no request went over the untrusted connection";
}

// libcurl reads https_proxy from the environment and asks the proxy for a tunnel with CONNECT. The
// 407 and 403 refusals are final after one CONNECT, while 503 is tried once more, hence two
// entries. With credentials there are two entries as well, but within one attempt: the challenge,
// then the answer to it.
TEST_F(GetTest, GoesThroughTheConnectProxyOfTheEnvironment) {
  using Connects = std::vector<std::pair<long, std::string>>;  // status, Proxy-Authorization
  const struct {
    const char* name;
    const char* settings;  // of the sandbox's proxy
    const char* userinfo;  // in the proxy URL
    const char* error;     // "" when the request succeeds
    Connects connects;
  } rows[] = {
      // Refusals first: a tunnel left open by a success would serve later rows
      // with the same proxy URL without a new CONNECT.
      {"no credentials", R"({"credentials": "u:p@ss"})", "", "CONNECT tunnel failed, response 407", {{407, ""}}},
      {"refused", R"({"refuse": 403})", "", "CONNECT tunnel failed, response 403", {{403, ""}}},
      // A proxy that could not reach the service may pass: tried again, as the policy says.
      {"unreachable from the proxy", R"({"refuse": 503})", "", "CONNECT tunnel failed, response 503",
       {{503, ""}, {503, ""}}},
      {"open", "{}", "", "", {{200, ""}}},
      // "u:p@ss", percent-encoded in the URL; sent decoded, and only once the
      // proxy's challenge has asked for Basic.
      {"credentials", R"({"credentials": "u:p@ss"})", "u:p%40ss@", "", {{407, ""}, {200, "Basic dTpwQHNz"}}},
  };
  for (const auto& row : rows) {
    sandbox().SetProxy(row.settings);
    sandbox().ClearProxyLog();
    sandbox().ClearLog();
    // The "@" of the password has to be written %40 here, or it could be taken for the one that
    // ends the user info.
    const std::string proxy = std::string("http://") + row.userinfo + sandbox().ProxyAddress();
    testsupport::SetEnvironment("https_proxy", proxy.c_str());
    // One retry at once: a refusal that cannot pass is tried once only.
    auto version = Get<domain::Version>(versionPath, base(),
                                        {.policy = {.retries = 1, .firstDelay = std::chrono::milliseconds(0)}});
    // Variable and proxy are restored before the checks, since a failing ASSERT leaves the test at
    // once. The proxy log is read afterwards, so SetProxy must not clear it.
    testsupport::SetEnvironment("https_proxy", nullptr);
    sandbox().SetProxy("{}");

    EXPECT_EQ(sandbox().ProxyLog(), row.connects) << row.name << ": one tunnel, not reused from an earlier row";
    if (*row.error == '\0') {
      ASSERT_TRUE(version) << row.name << ": " << version.error().text;
      EXPECT_EQ(version->Minor, 12) << row.name;
      EXPECT_EQ(sandbox().Log().size(), 1u) << row.name;
    } else {
      ASSERT_FALSE(version) << row.name;
      EXPECT_EQ(version.error().text, row.error) << row.name;
      // A refused tunnel never reaches the service, so its own log stays empty.
      EXPECT_TRUE(sandbox().Log().empty()) << row.name;
    }
  }
}

// Whether the loaded libcurl decodes gzip (a Windows build without zlib does not).
bool libcurlDecodesGzip() {
  // Asked of the library actually loaded, at run time. If loading failed, the && stops before the
  // pointer is used and the answer is no.
  auto curl = Curl();
  return curl && ((*curl)->version_info(CURLVERSION_FIRST)->features & CURL_VERSION_LIBZ) != 0;
}

TEST_F(GetTest, NamesItselfAndTakesCompressedAnswers) {
  auto projects = Get<std::vector<domain::Project>>("/cli/projects", base());
  ASSERT_TRUE(projects) << projects.error().text;
  EXPECT_EQ(projects->size(), 3u) << "decoded as the plain answer would be";
  const auto log = sandbox().Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].userAgent, "vexlat/" + std::string(versionString));
  // The skip comes after the checks that hold for any build, so they still run without zlib.
  if (!libcurlDecodesGzip()) GTEST_SKIP() << "the loaded libcurl was built without zlib: it offers no gzip";
  EXPECT_NE(log[0].acceptEncoding.find("gzip"), std::string::npos) << log[0].acceptEncoding;
  EXPECT_EQ(log[0].contentEncoding, "gzip") << "the answer came compressed";
}

// A thousandth of 16 MiB is about 16 KB on the wire, so a bound on Content-Length or received
// bytes would let these answers through. The count has to be taken on the decoded bytes, and one
// byte over is enough to fail.
TEST_F(GetTest, BoundsACompressedAnswerByItsDecodedSize) {
  if (!libcurlDecodesGzip()) GTEST_SKIP() << "the loaded libcurl was built without zlib: it decodes no gzip";
  const struct {
    long long decoded;  // zero bytes, gzip-compressed to about a thousandth
    const char* error;  // the exact error, or null for the reader's own
  } rows[] = {
      {(16 << 20) + 1, "The service's answer is larger than 16 MiB once decompressed"},
      {64 << 20, "The service's answer is larger than 16 MiB once decompressed"},
      {16 << 20, nullptr},  // at the bound: read whole, and refused by the reader
  };
  for (const auto& row : rows) {
    sandbox().AddRule(std::string(R"({"path": ")") + versionApiPath + R"(", "gzip_bomb": )" +
                      std::to_string(row.decoded) + R"(, "times": 1})");
    auto status = Get<domain::Version>(versionPath, base());
    ASSERT_FALSE(status) << row.decoded;
    if (row.error != nullptr) {
      EXPECT_EQ(status.error().text, row.error) << row.decoded;
    } else {
      // Zero bytes are not JSON, so this row still fails; what matters is that the size is not the
      // reason.
      EXPECT_EQ(status.error().text.find("larger than"), std::string::npos) << status.error().text;
    }
  }
}

TEST_F(GetTest, ReportsABadUrlBeforeReadingTheConfiguration) {
  // Drops the key from SetUp, so that the next read of the configuration has to go to the broken
  // file.
  conf::ResetInstanceForTesting();
  std::ofstream("vexlat.json") << "{ broken";

  auto badUrl = Get<domain::Version>(versionPath, "no scheme here");
  ASSERT_FALSE(badUrl);
  // The same call with a good URL gets past URL parsing and meets the broken file. Two different
  // texts prove that the first call stopped earlier.
  auto badConf = Get<domain::Version>(versionPath, base());
  ASSERT_FALSE(badConf);
  EXPECT_NE(badUrl.error().text, badConf.error().text) << "the URL's error, not the configuration's";
  EXPECT_TRUE(sandbox().Log().empty()) << "nothing is sent when the configuration cannot be read";
}

TEST_F(GetTest, FailsCleanlyWhenNothingListens) {
  // Port 1 on loopback: refused at once.
  auto status = Get<domain::Version>(versionPath, "https://127.0.0.1:1/api");
  ASSERT_FALSE(status);
  EXPECT_FALSE(status.error().text.empty());
}

TEST_F(GetTest, ServesTwoThreadsAtOnce) {
  // The delay keeps one thread's request open while the other's runs.
  sandbox().AddRule(std::string(R"({"path": ")") + versionApiPath + R"(", "delay": 0.1})");
  // One list per thread, read only after both joins, so no lock is needed. The workers collect
  // errors and the main thread does the asserting.
  std::vector<std::string> failures[2];
  auto work = [](std::vector<std::string>* errors) {
    for (int i = 0; i < 4; ++i) {
      if (auto s = Get<domain::Version>(versionPath, SandboxProcess::Shared().BaseUrl()); !s) {
        errors->push_back(s.error().text);
      }
      if (auto s = Get<std::vector<domain::Platform>>("/metadata/platforms", SandboxProcess::Shared().BaseUrl()); !s) {
        errors->push_back(s.error().text);
      }
    }
  };
  std::thread first(work, &failures[0]);
  std::thread second(work, &failures[1]);
  first.join();
  second.join();
  // The streamed part is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(failures[0].empty()) << failures[0].front();
  EXPECT_TRUE(failures[1].empty()) << failures[1].front();
  // Two threads, four rounds, two calls each: 16 requests, none lost and none repeated.
  EXPECT_EQ(sandbox().Log().size(), 16u);
}

}  // namespace
}  // namespace vexlat::network
