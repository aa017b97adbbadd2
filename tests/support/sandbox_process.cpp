/*
 * Gives tests one shared handle on the local sandbox service and a throwaway working folder. The
 * launch output yields the service's addresses and CA file, which are stored once and then used by
 * each control request. Rules, logs and proxy settings all travel through one blocking HTTP helper
 * that throws on failure, so a test stops at the call that went wrong. Rules and logs live in the
 * sandbox and outlast a single test until they are cleared.
 */
#include "tests/support/sandbox_process.hpp"

#include <curl/curl.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>

#include "internal/core/network/curl_library.hpp"
#include "tests/support/sandbox_launch.hpp"

namespace vexlat::testsupport {

namespace {

// libcurl may deliver a body in several pieces, so each is appended; returning any other count
// would make it abort the transfer.
size_t appendTo(char* data, size_t size, size_t count, void* userp) {
  static_cast<std::string*>(userp)->append(data, size * count);
  return size * count;
}

}  // namespace

// The sandbox starts on the first call. If the constructor throws, the static stays uninitialised
// and the next call tries again.
SandboxProcess& SandboxProcess::Shared() {
  static SandboxProcess sandbox;
  return sandbox;
}

SandboxProcess::SandboxProcess() {
  for (const auto& line : LaunchSandbox(launch_)) {
    // Splitting at the first '=' keeps later ones in the value; lines without one, such as READY,
    // are skipped.
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "SSL_CERT_FILE") caFile_ = SandboxPath(value);
    if (key == "BASE_URL") baseUrl_ = value;
    if (key == "PROXY_URL") proxyAddress_ = value.substr(value.find("//") + 2);
  }
  origin_ = baseUrl_.substr(0, baseUrl_.rfind("/api"));
  SetEnvironment("SSL_CERT_FILE", caFile_.c_str());
  SetEnvironment("SSL_CERT_DIR", nullptr);
}

SandboxProcess::~SandboxProcess() { StopSandbox(launch_); }

std::string SandboxProcess::UntrustedCaFile() const {
  return std::filesystem::path(caFile_).replace_filename("untrusted-ca.pem").string();
}

// Returns the response body, and throws unless the transfer succeeds with status exactly 200.
std::string SandboxProcess::control(const char* method, const std::string& path, const std::string& body) {
  auto library = network::Curl();
  if (!library) throw std::runtime_error(library.error().text);
  const network::CurlLibrary& curl = **library;
  CURL* easy = curl.easy_init();
  std::string answer;
  const std::string url = origin_ + path;
  curl.easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl.easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method);
  curl.easy_setopt(easy, CURLOPT_CAINFO, caFile_.c_str());
  curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl.easy_setopt(easy, CURLOPT_NOPROXY, "*");  // proxy tests set https_proxy for the client only
  curl.easy_setopt(easy, CURLOPT_TIMEOUT, 30L);
  curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendTo);
  curl.easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
  if (!body.empty()) {
    // libcurl keeps only this pointer, so `body` must stay alive until easy_perform returns.
    curl.easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
    curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  }
  const CURLcode rc = curl.easy_perform(easy);
  long status = 0;
  curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  // The status is read before the handle is freed, and the handle is freed before the throw below,
  // so a failed request does not leak it.
  curl.easy_cleanup(easy);
  if (rc != CURLE_OK || status != 200) {
    throw std::runtime_error(std::string("sandbox control ") + method + " " + path + " failed: " +
                             curl.easy_strerror(rc) + " " + answer);
  }
  return answer;
}

void SandboxProcess::AddRule(const std::string& ruleJson) { control("POST", "/_sandbox/rules", ruleJson); }
void SandboxProcess::ClearRules() { control("DELETE", "/_sandbox/rules", ""); }
void SandboxProcess::ClearLog() { control("DELETE", "/_sandbox/log", ""); }
void SandboxProcess::SetProxy(const std::string& settingsJson) { control("POST", "/_sandbox/proxy", settingsJson); }
void SandboxProcess::ClearProxyLog() { control("DELETE", "/_sandbox/proxy/log", ""); }

std::vector<std::pair<long, std::string>> SandboxProcess::ProxyLog() {
  std::vector<std::pair<long, std::string>> out;
  for (const auto& entry : nlohmann::json::parse(control("GET", "/_sandbox/proxy/log", ""))) {
    const auto& status = entry.at("status");
    const auto& authorization = entry.at("proxy_authorization");
    // A null status becomes 0, and a null authorization reads the same as an empty one.
    out.emplace_back(status.is_null() ? 0L : status.get<long>(),
                     authorization.is_null() ? "" : authorization.get<std::string>());
  }
  return out;
}

std::vector<LoggedRequest> SandboxProcess::Log() {
  std::vector<LoggedRequest> out;
  for (const auto& entry : nlohmann::json::parse(control("GET", "/_sandbox/log", ""))) {
    LoggedRequest request;
    request.path = entry.at("path").get<std::string>();
    // Unlike the text fields below, this keeps a null key distinct from an empty one.
    request.hasApiKey = !entry.at("api_key").is_null();
    if (request.hasApiKey) request.apiKey = entry.at("api_key").get<std::string>();
    request.connection = entry.at("connection").get<long>();
    auto text = [&entry](const char* key) {
      const auto& value = entry.at(key);
      return value.is_null() ? std::string() : value.get<std::string>();
    };
    request.userAgent = text("user_agent");
    request.acceptEncoding = text("accept_encoding");
    request.contentEncoding = text("content_encoding");
    out.push_back(std::move(request));
  }
  return out;
}

ScratchDir::ScratchDir() {
  std::random_device random;
  const auto temp = std::filesystem::temp_directory_path();
  for (int attempt = 0; path_.empty(); ++attempt) {
    if (attempt == 100) throw std::runtime_error("no fresh folder for the test");
    const auto candidate = temp / ("vexlat-test-" + std::to_string(random()));
    // create_directory returns false for an existing folder, so path_ only ever names one made
    // here, which the destructor may delete.
    if (std::filesystem::create_directory(candidate)) path_ = candidate.string();
  }
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

// Leaves the folder before deleting it, since Windows refuses to remove a current directory; the
// error codes keep filesystem failures from throwing out of the destructor.
ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace vexlat::testsupport
