#pragma once

#include <string>
#include <utility>
#include <vector>

// Test support: the local sandbox service, started once per test process.
namespace vexlat::testsupport {

// The running sandbox as the system keeps track of it (sandbox_launch.hpp).
struct SandboxLaunch;

struct LoggedRequest {
  std::string path;
  bool hasApiKey = false;
  std::string apiKey;
  long connection = 0;
  std::string userAgent;        // empty when none was sent
  std::string acceptEncoding;   // likewise
  std::string contentEncoding;  // what the sandbox answered in: "gzip" or empty
};

class SandboxProcess {
 public:
  // Starts tools/sandbox/sandbox.py on a free port on first use (for the
  // Windows build under wine: finds the one the test run started on the
  // host) and points SSL_CERT_FILE at its CA; stopped when the process exits.
  static SandboxProcess& Shared();

  const std::string& BaseUrl() const { return baseUrl_; }
  const std::string& CaFile() const { return caFile_; }
  // The sandbox's CONNECT proxy to it: "host:port", with no scheme.
  const std::string& ProxyAddress() const { return proxyAddress_; }
  // A CA that did not sign the sandbox's certificate.
  std::string UntrustedCaFile() const;

  // `ruleJson`: one rule object of the sandbox's /_sandbox/rules endpoint.
  void AddRule(const std::string& ruleJson);
  void ClearRules();
  std::vector<LoggedRequest> Log();
  void ClearLog();
  // `settingsJson`: the object of the sandbox's /_sandbox/proxy endpoint.
  void SetProxy(const std::string& settingsJson);
  // The proxy's log: each CONNECT's status and Proxy-Authorization ("" if none).
  std::vector<std::pair<long, std::string>> ProxyLog();
  void ClearProxyLog();

  ~SandboxProcess();

 private:
  SandboxProcess();
  std::string control(const char* method, const std::string& path, const std::string& body);

  SandboxLaunch* launch_ = nullptr;
  std::string baseUrl_;
  std::string origin_;  // scheme, host and port
  std::string caFile_;
  std::string proxyAddress_;
};

// Sets an environment variable of this process, or removes it when `value`
// is nullptr, where libcurl reads it too.
void SetEnvironment(const char* name, const char* value);

// A fresh folder made the working directory for one test; removed afterwards.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

}  // namespace vexlat::testsupport
