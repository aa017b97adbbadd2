#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "internal/core/domain/records.hpp"
#include "internal/core/error.hpp"

namespace vexlat::service {

Result<domain::Version> GetLatestVersion();
Result<std::vector<domain::Project>> GetProjects();
Result<std::vector<domain::Platform>> GetPlatforms();

// What a pull tells its caller as it goes; either part may be left empty.
struct PullReport {
  // Before a language is requested: its place in the list (from 1), the list's length and its code.
  std::function<void(std::size_t index, std::size_t count, std::string_view code)> Progress;
  // After a file was written, with the path it was written to: the containing
  // folder as the user wrote it, then the cleaned path below it. An error ends
  // the pull with it, as a failed write would.
  std::function<Status(std::string_view path)> Written;
};

// Downloads and writes every configured language's file; stops at the first error.
Status Pull(const PullReport& report = {});

// The same operations against another address than the compiled-in one
// (the local sandbox in tests, a local server in benchmarks).
Result<domain::Version> GetLatestVersionFrom(std::string_view baseUrl);
Result<std::vector<domain::Project>> GetProjectsFrom(std::string_view baseUrl);
Result<std::vector<domain::Platform>> GetPlatformsFrom(std::string_view baseUrl);
Status PullFrom(std::string_view baseUrl, const PullReport& report = {});

}  // namespace vexlat::service
