#include "internal/core/network/proxy_environment.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vexlat::network {
namespace {

// The proxy libcurl would take for an https address, as the variable holds it.
TEST(ProxyEnvironmentTest, FindsTheProxyLibcurlTakes) {
  using Variables = std::map<std::string, std::string>;
  const struct {
    const char* name;
    std::string host;
    Variables environment;
    std::optional<std::string> proxy;
    std::string variable;
  } cases[] = {
      {"none", "api.example", {}, std::nullopt, ""},
      {"https_proxy", "api.example", {{"https_proxy", "http://proxy:3128"}}, "http://proxy:3128", "https_proxy"},
      {"upper case", "api.example", {{"HTTPS_PROXY", "http://ci:s3cret@proxy:3128/"}},
       "http://ci:s3cret@proxy:3128/", "HTTPS_PROXY"},
      {"lower case first", "api.example", {{"https_proxy", "http://a:1"}, {"HTTPS_PROXY", "http://b:2"}},
       "http://a:1", "https_proxy"},
      {"https before all", "api.example", {{"ALL_PROXY", "http://a:1"}, {"https_proxy", "http://b:2"}}, "http://b:2",
       "https_proxy"},
      {"empty is unset", "api.example", {{"https_proxy", ""}, {"ALL_PROXY", "http://a:1"}}, "http://a:1", "ALL_PROXY"},
      {"no_proxy names the host", "api.example", {{"https_proxy", "http://a:1"}, {"no_proxy", "other, api.example"}},
       std::nullopt, ""},
      {"no_proxy names its domain", "api.example", {{"https_proxy", "http://a:1"}, {"NO_PROXY", ".example"}},
       std::nullopt, ""},
      {"no_proxy *", "api.example", {{"https_proxy", "http://a:1"}, {"no_proxy", "*"}}, std::nullopt, ""},
      {"no_proxy of a name that only ends alike", "api.example",
       {{"https_proxy", "http://a:1"}, {"no_proxy", "i.example2,pi.example"}}, "http://a:1", "https_proxy"},
  };
  for (const auto& c : cases) {
    const auto proxy = ProxyFor(c.host, [&c](const char* name) -> const char* {
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    });
    ASSERT_EQ(proxy.has_value(), c.proxy.has_value()) << c.name;
    if (proxy) {
      EXPECT_EQ(proxy->address, *c.proxy) << c.name;
      EXPECT_EQ(proxy->variable, c.variable) << c.name;
    }
  }
  EXPECT_EQ(HostOf("https://localhost:8443/api"), "localhost");
  EXPECT_EQ(HostOf("https://api.example/api"), "api.example");
  EXPECT_EQ(HostOf("https://[::1]:8443/api"), "::1");
}

// A password may hold what ends a URL's authority when it is not percent-encoded:
// all of it is taken out of the address shown and hidden wherever it shows.
TEST(ProxyEnvironmentTest, TakesTheUserInformationOutWhole) {
  const struct {
    std::string address;
    std::string shown;
    std::vector<std::string> secrets;
  } cases[] = {
      {"http://proxy:3128", "http://proxy:3128", {}},
      {"http://ci:s3cret@proxy:3128/", "http://proxy:3128/", {"ci:s3cret", "ci:s3cret", "s3cret", "s3cret"}},
      {"user:pw@proxy:8080", "proxy:8080", {"user:pw", "user:pw", "pw", "pw"}},
      {"http://ci:p%23ss%2Fw@proxy:3128", "http://proxy:3128",
       {"ci:p%23ss%2Fw", "ci:p#ss/w", "p%23ss%2Fw", "p#ss/w"}},
      {"http://ci:pa#ss@proxy:3128", "http://proxy:3128", {"ci:pa#ss", "ci:pa#ss", "pa#ss", "pa#ss"}},
      {"http://ci:pa/s?s@proxy:3128", "http://proxy:3128", {"ci:pa/s?s", "ci:pa/s?s", "pa/s?s", "pa/s?s"}},
      {"http://ci:p@ss w@proxy:3128", "http://proxy:3128", {"ci:p@ss w", "ci:p@ss w", "p@ss w", "p@ss w"}},
      {"http://token@proxy:3128", "http://proxy:3128", {"token", "token"}},
      {"http://ci:100%@proxy", "http://proxy", {"ci:100%", "ci:100%", "100%", "100%"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithoutUserInformation(c.address), c.shown) << c.address;
    EXPECT_EQ(ProxySecrets(c.address), c.secrets) << c.address;
  }
}

// Before the first request: an address libcurl cannot read as a proxy is
// found, and the reason holds no part of it.
TEST(ProxyEnvironmentTest, ChecksTheAddressAsLibcurlReadsIt) {
  const struct {
    std::string address;
    bool usable;
  } cases[] = {
      {"http://proxy:3128", true},
      {"proxy:3128", true},  // the scheme guessed
      {"http://ci:s3cret@proxy:3128", true},
      {"http://ci:p%23s%2Fs%3Fw%20x@proxy:3128", true},
      {"HTTPS://proxy:443", true},
      {"socks5h://proxy:1080", true},
      {"http://ci:Xq#7zw@proxy:3128", false},
      {"http://ci:Xq/7zw@proxy:3128", false},
      {"http://ci:Xq?7zw@proxy:3128", false},
      {"http://ci:Xq 7zw@proxy:3128", false},
      {"ftp://proxy:21", false},
  };
  for (const auto& c : cases) {
    const auto checked = CheckProxyAddress(c.address);
    EXPECT_EQ(checked.has_value(), c.usable) << c.address;
    if (checked) continue;
    for (const char* part : {"Xq", "7zw", "ci:", "@proxy", "proxy:"}) {
      EXPECT_EQ(checked.error().text.find(part), std::string::npos) << c.address << ": " << checked.error().text;
    }
  }
}

}  // namespace
}  // namespace vexlat::network
