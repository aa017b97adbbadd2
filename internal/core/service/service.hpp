#pragma once

#include <string_view>
#include <vector>

#include "internal/core/domain/records.hpp"
#include "internal/core/error.hpp"

namespace vexlat::service {

Result<domain::Version> GetLatestVersion();
Result<std::vector<domain::Project>> GetProjects();
Result<std::vector<domain::Platform>> GetPlatforms();

// Downloads and writes every configured language's file; stops at the first error.
Status Pull();

// The same operations against another address than the compiled-in one
// (the local sandbox in tests, a local server in benchmarks).
Result<domain::Version> GetLatestVersionFrom(std::string_view baseUrl);
Result<std::vector<domain::Project>> GetProjectsFrom(std::string_view baseUrl);
Result<std::vector<domain::Platform>> GetPlatformsFrom(std::string_view baseUrl);
Status PullFrom(std::string_view baseUrl);

}  // namespace vexlat::service
