#pragma once

// Windows test support: this test binary run again as a child process, for
// what cannot be undone in the parent (a crash, quitting).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vexlat::testing {

// Runs this binary with only the tests matching `filter` (ASCII), with
// `environment` set for the child alone; the child's exit code, 255 when it
// could not start.
inline DWORD RerunSelf(const std::string& filter,
                       const std::vector<std::pair<std::wstring, std::wstring>>& environment) {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  EXPECT_GT(length, 0u);
  std::wstring command =
      L"\"" + std::wstring(self, length) + L"\" --gtest_filter=" + std::wstring(filter.begin(), filter.end());
  for (const auto& [name, value] : environment) SetEnvironmentVariableW(name.c_str(), value.c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const bool started =
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  for (const auto& [name, value] : environment) SetEnvironmentVariableW(name.c_str(), nullptr);
  EXPECT_TRUE(started) << GetLastError();
  if (!started) return 255;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 255;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return status;
}

}  // namespace vexlat::testing
