/*
 * Sends real requests through FetchBody to a sandbox service process and compares the outcome with
 * the log of what reached that process. The process is shared, so the fixture empties its rules
 * and log before each test, and the table loops do part of that again for each row. Most tests
 * parse an address first, then build a Request with a deadline counted from the current time.
 * Failures are judged by their text in one test and by kind, status, Retry-After and reason in
 * another.
 */
#include "internal/core/network/transport.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "tests/support/sandbox_process.hpp"

// The exchange alone: everything it sends comes from its request record. The
// whole way from the configuration to the header is Get's (request_test.cpp).
namespace vexlat::network {
namespace {

using Clock = std::chrono::steady_clock;
using testsupport::SandboxProcess;

class TransportTest : public ::testing::Test {
 protected:
  // Rules and log live in the shared process, so whatever an earlier test left there would change
  // this test's answers and request counts.
  void SetUp() override {
    sandbox().ClearRules();
    sandbox().ClearLog();
    // A configuration that cannot be read: the transport must never look at it.
    std::ofstream("vexlat.json") << "{ broken";
  }

  static SandboxProcess& sandbox() { return SandboxProcess::Shared(); }
  // The base address already ends in the /api part: "/metadata/cli-version" arrives in the log as
  // "/api/metadata/cli-version". The check is an EXPECT because ASSERT macros need a function
  // returning void.
  static Url url(const std::string& path) {
    auto parsed = Url::Parse(sandbox().BaseUrl() + path);
    EXPECT_TRUE(parsed) << parsed.error().text;
    return *parsed;
  }
  // Constructed before SetUp runs, so the folder is there when SetUp writes vexlat.json by its
  // relative name.
  testsupport::ScratchDir scratch_;
};

TEST_F(TransportTest, SendsWhatTheRecordHolds) {
  const struct {
    const char* name;
    const char* rule;  // a sandbox rule for the version path, or ""
    // 1 << 20 is 1,048,576 bytes. The row that must exceed it repeats the two bytes "0," 1,048,576
    // times, which makes 2,097,152 bytes.
    std::size_t maxBytes;
    // Added to the start time to form the deadline, so -1 ms gives one that has passed before
    // FetchBody is called; that row expects no request in the log.
    std::chrono::milliseconds timeLeft;
    const char* key;
    // Searched for as a substring; "imeout" leaves out the first letter so that "Timeout" and
    // "timeout" both match.
    const char* error;  // a part of the error, or "" when the body comes back
    std::size_t requests;
  } rows[] = {
      {"the key of the record", "", 1 << 20, RequestTimeLimit, "vexlat-demo-key", "", 1},
      {"another key", "", 1 << 20, RequestTimeLimit, "not-a-key", "Unauthorized status code: 401", 1},
      {"the record's bound", R"({"path": "/api/metadata/cli-version", "body": "0,", "repeat": 1048576})", 1 << 20,
       RequestTimeLimit, "vexlat-demo-key", "The service's answer is larger than 1 MiB", 1},
      {"a deadline already passed", "", 1 << 20, std::chrono::milliseconds(-1), "vexlat-demo-key", "imeout", 0},
      {"the record's deadline, before the usual limit",
       R"({"path": "/api/metadata/cli-version", "drip": {"chunk": 1, "interval": 0.5}})", 1 << 20,
       std::chrono::milliseconds(1000), "vexlat-demo-key", "timed out", 1},
  };
  for (const auto& row : rows) {
    sandbox().ClearRules();
    sandbox().ClearLog();
    if (*row.rule != '\0') sandbox().AddRule(row.rule);
    const auto start = Clock::now();
    auto body = FetchBody(Request{.url = url("/metadata/cli-version"),
                                  .apiKey = row.key,
                                  .maxBytes = row.maxBytes,
                                  .deadline = start + row.timeLeft});
    const auto elapsed = Clock::now() - start;
    if (*row.error == '\0') {
      ASSERT_TRUE(body) << row.name << ": " << body.error().text;
      EXPECT_NE(body->find("\"minor\""), std::string::npos) << row.name << ": " << *body;
    } else {
      ASSERT_FALSE(body) << row.name;
      EXPECT_NE(body.error().text.find(row.error), std::string::npos) << row.name << ": " << body.error().text;
    }
    // The dripping row has 1000 ms, so ending only at the usual 5000 ms would show that the
    // record's deadline was ignored.
    EXPECT_LT(elapsed, RequestTimeLimit) << row.name << ": the record's deadline, not the usual limit";
    const auto log = sandbox().Log();
    // An ASSERT, since log[0] below must exist.
    ASSERT_EQ(log.size(), row.requests) << row.name;
    if (row.requests > 0) {
      EXPECT_EQ(log[0].apiKey, row.key) << row.name;
    }
  }
}

TEST_F(TransportTest, ServesOneParsedAddressAttemptAfterAttempt) {
  const Url version = url("/metadata/cli-version");
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Copying the Url shares the one parsed address through its shared_ptr, while the deadline is
    // counted afresh for each attempt.
    auto body = FetchBody(Request{.url = version,
                                  .apiKey = "vexlat-demo-key",
                                  .maxBytes = 1 << 20,
                                  .deadline = Clock::now() + RequestTimeLimit});
    ASSERT_TRUE(body) << attempt << ": " << body.error().text;
  }
  const auto log = sandbox().Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].path, "/api/metadata/cli-version");
  EXPECT_EQ(log[0].connection, log[1].connection) << "the second attempt reuses the first one's connection";
}

// What a retry policy and the user's hints read: the kind, the status and the raw Retry-After.
TEST_F(TransportTest, TellsWhatKindOfFailureItWas) {
  // The rows keep only the c_str() pointers of these two strings, which must therefore outlive the
  // table.
  const std::string trusted = sandbox().CaFile();
  const std::string untrusted = sandbox().UntrustedCaFile();
  const struct {
    const char* name;
    const char* rule;  // a sandbox rule for the version path, or ""
    std::string address;
    const char* caFile;  // SSL_CERT_FILE for this row
    std::chrono::milliseconds timeLeft;
    ErrorKind kind;
    // 0 where the failure is not an HTTP status.
    int status;
    // Surrounding blanks are dropped and nothing else is changed: " 7 " is expected as "7", the
    // date as it was sent.
    const char* retryAfter;
  } rows[] = {
      {"a status asking to come back",
       R"({"path": "/api/metadata/cli-version", "status": 503, "headers": {"Retry-After": " 7 "}})",
       sandbox().BaseUrl(), trusted.c_str(), RequestTimeLimit, ErrorKind::HttpStatus, 503, "7"},
      {"an HTTP date kept raw",
       R"({"path": "/api/metadata/cli-version", "status": 429,)"
       R"( "headers": {"retry-after": "Fri, 18 Dec 2026 04:00:30 GMT"}})",
       sandbox().BaseUrl(), trusted.c_str(), RequestTimeLimit, ErrorKind::HttpStatus, 429,
       "Fri, 18 Dec 2026 04:00:30 GMT"},
      {"a status alone", R"({"path": "/api/metadata/cli-version", "status": 404})", sandbox().BaseUrl(),
       trusted.c_str(), RequestTimeLimit, ErrorKind::HttpStatus, 404, ""},
      {"nothing listens", "", "https://127.0.0.1:1/api", trusted.c_str(), RequestTimeLimit, ErrorKind::Transient, 0,
       ""},
      {"a body past the time limit", R"({"path": "/api/metadata/cli-version", "delay": 3})", sandbox().BaseUrl(),
       trusted.c_str(), std::chrono::milliseconds(500), ErrorKind::Transient, 0, ""},
      {"a certificate from another CA", "", sandbox().BaseUrl(), untrusted.c_str(), RequestTimeLimit,
       ErrorKind::Certificate, 0, ""},
      {"a body past its bound", R"({"path": "/api/metadata/cli-version", "body": "0,", "repeat": 1048576})",
       sandbox().BaseUrl(), trusted.c_str(), RequestTimeLimit, ErrorKind::Other, 0, ""},
  };
  for (const auto& row : rows) {
    sandbox().ClearRules();
    if (*row.rule != '\0') sandbox().AddRule(row.rule);
    testsupport::SetEnvironment("SSL_CERT_FILE", row.caFile);
    auto parsed = Url::Parse(row.address + "/metadata/cli-version");
    ASSERT_TRUE(parsed) << row.name;
    auto body = FetchBody(Request{.url = *parsed,
                                  .apiKey = "vexlat-demo-key",
                                  .maxBytes = 1 << 20,
                                  .deadline = Clock::now() + row.timeLeft});
    // Restored before the first ASSERT, because a failing one leaves the test at once and the
    // other CA file would stay in the environment for later tests.
    testsupport::SetEnvironment("SSL_CERT_FILE", trusted.c_str());
    ASSERT_FALSE(body) << row.name;
    EXPECT_EQ(body.error().kind, row.kind) << row.name << ": " << body.error().text;
    EXPECT_EQ(body.error().httpStatus, row.status) << row.name;
    EXPECT_EQ(body.error().retryAfter, row.retryAfter) << row.name;
    // Only these two kinds carry a reason; for a status or an oversized body it must be empty.
    const bool fromTheTransfer = row.kind == ErrorKind::Transient || row.kind == ErrorKind::Certificate;
    EXPECT_EQ(body.error().reason.empty(), !fromTheTransfer) << row.name << ": " << body.error().reason;
  }
}

TEST_F(TransportTest, RefusesAddressesLibcurlCannotParse) {
  for (const std::string& text : {std::string("no scheme here"), std::string("https://host/a\0b", 16), std::string()}) {
    auto parsed = Url::Parse(text);
    ASSERT_FALSE(parsed) << text;
    EXPECT_FALSE(parsed.error().text.empty());
  }
  // Parsing makes no connection, so nothing has to listen on that port.
  EXPECT_TRUE(Url::Parse("https://localhost:1/api/cli/projects"));
}

}  // namespace
}  // namespace vexlat::network
