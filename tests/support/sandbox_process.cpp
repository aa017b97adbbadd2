#include "tests/support/sandbox_process.hpp"

#include <curl/curl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "internal/core/network/curl_library.hpp"

extern char** environ;

namespace vexlat::testsupport {

namespace {

// Reads "KEY=value" lines from the sandbox until READY.
std::vector<std::string> readUntilReady(int fd) {
  std::vector<std::string> lines;
  std::string pending;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 500) <= 0) continue;
    char buffer[512];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    pending.append(buffer, static_cast<size_t>(n));
    for (auto eol = pending.find('\n'); eol != std::string::npos; eol = pending.find('\n')) {
      lines.push_back(pending.substr(0, eol));
      pending.erase(0, eol + 1);
      if (lines.back() == "READY") return lines;
    }
  }
  throw std::runtime_error("the sandbox did not report READY");
}

size_t appendTo(char* data, size_t size, size_t count, void* userp) {
  static_cast<std::string*>(userp)->append(data, size * count);
  return size * count;
}

}  // namespace

SandboxProcess& SandboxProcess::Shared() {
  static SandboxProcess sandbox;
  return sandbox;
}

SandboxProcess::SandboxProcess() {
  const std::string script = std::string(VEXLAT_SOURCE_DIR) + "/tools/sandbox/sandbox.py";
  // Our end of the sandbox's stdin stays open (close-on-exec) until this
  // process ends, however it ends; the sandbox then sees EOF and stops.
  int fds[2], input[2];
  if (pipe2(fds, O_CLOEXEC) != 0 || pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  const char* argv[] = {"/usr/bin/python3", script.c_str(), "--port", "0", "--exit-on-stdin-eof",
                        "--proxy-port", "0", nullptr};
  const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  close(input[0]);
  stdinWriter_ = input[1];
  if (rc != 0) {
    close(fds[0]);
    throw std::runtime_error("cannot start the sandbox");
  }
  const auto lines = readUntilReady(fds[0]);
  close(fds[0]);  // the sandbox prints nothing more
  for (const auto& line : lines) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "SSL_CERT_FILE") caFile_ = value;
    if (key == "BASE_URL") baseUrl_ = value;
    if (key == "PROXY_URL") proxyAddress_ = value.substr(value.find("//") + 2);
  }
  origin_ = baseUrl_.substr(0, baseUrl_.rfind("/api"));
  setenv("SSL_CERT_FILE", caFile_.c_str(), 1);
  unsetenv("SSL_CERT_DIR");
}

SandboxProcess::~SandboxProcess() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  close(stdinWriter_);
  int status = 0;
  waitpid(pid_, &status, 0);
}

std::string SandboxProcess::UntrustedCaFile() const {
  return std::filesystem::path(caFile_).replace_filename("untrusted-ca.pem").string();
}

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
    curl.easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
    curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  }
  const CURLcode rc = curl.easy_perform(easy);
  long status = 0;
  curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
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
    request.hasApiKey = !entry.at("api_key").is_null();
    if (request.hasApiKey) request.apiKey = entry.at("api_key").get<std::string>();
    request.connection = entry.at("connection").get<long>();
    out.push_back(std::move(request));
  }
  return out;
}

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vexlat-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace vexlat::testsupport
