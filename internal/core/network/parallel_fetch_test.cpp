#include "internal/core/network/parallel_fetch.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/sandbox_process.hpp"

// Requests in flight together end as each would on its own: the same body or
// the same error text as FetchBody gives, whatever ends first.
namespace vexlat::network {
namespace {

using Clock = std::chrono::steady_clock;
using testsupport::SandboxProcess;

class ParallelFetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox().ClearRules();
    sandbox().ClearLog();
    std::ofstream("vexlat.json") << "{ broken";  // never read by the transport
  }
  static SandboxProcess& sandbox() { return SandboxProcess::Shared(); }
  static Url url(const std::string& path) {
    auto parsed = Url::Parse(sandbox().BaseUrl() + path);
    EXPECT_TRUE(parsed) << parsed.error().text;
    return *parsed;
  }
  // Everything that was started, waited for until each has come back once.
  static std::map<std::size_t, Result<std::string>> waitForAll(ParallelFetch& fetch) {
    std::map<std::size_t, Result<std::string>> ended;
    while (fetch.Running() > 0) {
      for (auto& one : fetch.Wait(Clock::now() + std::chrono::seconds(10))) {
        EXPECT_FALSE(ended.contains(one.id)) << one.id << " came back twice";
        ended.emplace(one.id, std::move(one.body));
      }
    }
    return ended;
  }
  testsupport::ScratchDir scratch_;
};

TEST_F(ParallelFetchTest, EachEndsAsItWouldOnItsOwn) {
  const std::string shop = "/codec/export/prj-5f2a91/";
  const struct {
    const char* name;
    std::string path;
    const char* rule;  // a sandbox rule for the path, or ""
    const char* key;
    std::chrono::milliseconds timeLeft;
    const char* error;  // a part of the error, or "" when the body comes back
  } rows[] = {
      {"a body", "/metadata/cli-version", "", "vexlat-demo-key", RequestTimeLimit, ""},
      {"a slow body", shop + "fr/json", R"({"path": "/api/codec/export/prj-5f2a91/fr/json", "delay": 0.4})",
       "vexlat-demo-key", RequestTimeLimit, ""},
      {"another key", "/cli/projects", "", "not-a-key", RequestTimeLimit, "Unauthorized status code: 401"},
      {"a refused export", shop + "en/json", R"({"path": "/api/codec/export/prj-5f2a91/en/json", "status": 403})",
       "vexlat-demo-key", RequestTimeLimit, "Forbidden status code: 403"},
      {"a failing service", "/metadata/platforms", R"({"path": "/api/metadata/platforms", "status": 503})",
       "vexlat-demo-key", RequestTimeLimit, "Unexpected status code: 503"},
      {"the bound", shop + "de/json",
       R"({"path": "/api/codec/export/prj-5f2a91/de/json", "body": "0,", "repeat": 1048576})", "vexlat-demo-key",
       RequestTimeLimit, "The service's answer is larger than 1 MiB"},
      {"the deadline", shop + "es/json",
       R"({"path": "/api/codec/export/prj-5f2a91/es/json", "drip": {"chunk": 1, "interval": 0.5}})",
       "vexlat-demo-key", std::chrono::milliseconds(1000), "timed out"},
      {"a deadline already passed", "/metadata/cli-version", "", "vexlat-demo-key", std::chrono::milliseconds(-1),
       "imeout"},
      {"a key with a line break", "/metadata/cli-version", "", "a\r\nX-Other: 1", RequestTimeLimit,
       "The API key contains a line break or a NUL character"},
  };
  for (const auto& row : rows) {
    if (*row.rule != '\0') sandbox().AddRule(row.rule);
  }
  auto request = [&](const auto& row) {
    return Request{.url = url(row.path), .apiKey = row.key, .maxBytes = 1 << 20, .deadline = Clock::now() + row.timeLeft};
  };

  auto fetch = ParallelFetch::Open();
  ASSERT_TRUE(fetch) << fetch.error().text;
  for (std::size_t id = 0; id < std::size(rows); ++id) (*fetch)->Start(id, request(rows[id]));
  const auto together = waitForAll(**fetch);
  ASSERT_EQ(together.size(), std::size(rows));

  for (std::size_t id = 0; id < std::size(rows); ++id) {
    const auto& row = rows[id];
    const Result<std::string>& many = together.at(id);
    const Result<std::string> alone = FetchBody(request(row));
    if (*row.error == '\0') {
      ASSERT_TRUE(many) << row.name << ": " << many.error().text;
      ASSERT_TRUE(alone) << row.name << ": " << alone.error().text;
      EXPECT_EQ(*many, *alone) << row.name;
      continue;
    }
    ASSERT_FALSE(many) << row.name;
    ASSERT_FALSE(alone) << row.name;
    EXPECT_NE(many.error().text.find(row.error), std::string::npos) << row.name << ": " << many.error().text;
    // A time-out's text counts the milliseconds and bytes of its own attempt.
    if (std::string_view(row.error) != "timed out") {
      EXPECT_EQ(many.error().text, alone.error().text) << row.name;
    }
  }
}

TEST_F(ParallelFetchTest, ManyAtOnceOverAFewHttp1Connections) {
  // The sandbox speaks HTTP/1.1: the requests share at most MaxConnections connections.
  const std::string shop = "/api/codec/export/prj-5f2a91/";
  for (const char* code : {"en", "fr", "de", "es"}) {
    sandbox().AddRule(R"({"path": ")" + shop + code + R"(/json", "delay": 0.2})");
  }
  auto fetch = ParallelFetch::Open();
  ASSERT_TRUE(fetch) << fetch.error().text;
  constexpr std::size_t count = 24;
  const char* codes[] = {"en", "fr", "de", "es"};
  for (std::size_t id = 0; id < count; ++id) {
    (*fetch)->Start(id, Request{.url = url("/codec/export/prj-5f2a91/" + std::string(codes[id % 4]) + "/json"),
                                .apiKey = "vexlat-demo-key",
                                .maxBytes = 1 << 20,
                                .deadline = Clock::now() + std::chrono::seconds(30)});
  }
  EXPECT_EQ((*fetch)->Running(), count);
  const auto ended = waitForAll(**fetch);
  ASSERT_EQ(ended.size(), count);
  for (const auto& [id, body] : ended) {
    ASSERT_TRUE(body) << id << ": " << body.error().text;
    EXPECT_NE(body->find("\"base64\""), std::string::npos) << id;
  }
  std::set<long> connections;
  for (const auto& entry : sandbox().Log()) connections.insert(entry.connection);
  EXPECT_GE(connections.size(), 2u) << "in flight together";
  EXPECT_LE(connections.size(), static_cast<std::size_t>(ParallelFetch::MaxConnections));
  EXPECT_EQ((*fetch)->HeldBytes(), 0u) << "nothing is held once all have come back";
  EXPECT_EQ((*fetch)->Room(), static_cast<std::size_t>(ParallelFetch::MaxConnections))
      << "once HTTP/1.1 is known, no more are worth starting than there are connections";
}

}  // namespace
}  // namespace vexlat::network
