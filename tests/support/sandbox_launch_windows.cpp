// The sandbox for the Windows build's tests under wine: a Python program on
// the host, which the test run starts before the tests (sandbox_fixture.py)
// and names in VEXLAT_TEST_SANDBOX, the file holding its "KEY=value" lines
// (CMake picks this file for Windows; POSIX systems get a sibling).
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "tests/support/sandbox_launch.hpp"

namespace vexlat::testsupport {

std::vector<std::string> LaunchSandbox(SandboxLaunch*& launch) {
  launch = nullptr;  // the test run stops it
  const char* file = std::getenv("VEXLAT_TEST_SANDBOX");
  if (file == nullptr || *file == '\0') {
    throw std::runtime_error("VEXLAT_TEST_SANDBOX names no sandbox: run the tests through ctest");
  }
  std::ifstream in(SandboxPath(file));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
    if (line == "READY") return lines;
  }
  throw std::runtime_error(std::string("the sandbox did not report READY in ") + file);
}

void StopSandbox(SandboxLaunch*) {}

// Wine's Z: drive is the host's root folder.
std::string SandboxPath(const std::string& printed) { return printed.starts_with('/') ? "Z:" + printed : printed; }

void SetEnvironment(const char* name, const char* value) {
  // _putenv_s also sets the process's environment block, where libcurl reads it.
  _putenv_s(name, value != nullptr ? value : "");
}

}  // namespace vexlat::testsupport
