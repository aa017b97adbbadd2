#pragma once

#include <string>
#include <vector>

#include "tests/support/sandbox_process.hpp"

// How a test process gets at the sandbox service: one file per system.
namespace vexlat::testsupport {

// Starts the sandbox (or finds the running one) and returns the "KEY=value"
// lines it printed before READY; `launch` keeps what StopSandbox needs.
std::vector<std::string> LaunchSandbox(SandboxLaunch*& launch);

void StopSandbox(SandboxLaunch* launch);

// A file path the sandbox printed, as this process names that file.
std::string SandboxPath(const std::string& printed);

}  // namespace vexlat::testsupport
