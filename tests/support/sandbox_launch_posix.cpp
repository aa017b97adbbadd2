// The sandbox as a child process of the test (CMake picks this file for POSIX
// systems; the Windows build under wine gets a sibling).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "tests/support/sandbox_launch.hpp"

extern char** environ;

namespace vexlat::testsupport {

struct SandboxLaunch {
  pid_t pid = -1;
  int stdinWriter = -1;
};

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

}  // namespace

std::vector<std::string> LaunchSandbox(SandboxLaunch*& launch) {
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
  launch = new SandboxLaunch;
  const int rc = posix_spawn(&launch->pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  close(input[0]);
  launch->stdinWriter = input[1];
  if (rc != 0) {
    close(fds[0]);
    throw std::runtime_error("cannot start the sandbox");
  }
  const auto lines = readUntilReady(fds[0]);
  close(fds[0]);  // the sandbox prints nothing more
  return lines;
}

void StopSandbox(SandboxLaunch* launch) {
  if (launch == nullptr || launch->pid <= 0) return;
  kill(launch->pid, SIGTERM);
  close(launch->stdinWriter);
  int status = 0;
  waitpid(launch->pid, &status, 0);
  delete launch;
}

std::string SandboxPath(const std::string& printed) { return printed; }

void SetEnvironment(const char* name, const char* value) {
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

}  // namespace vexlat::testsupport
