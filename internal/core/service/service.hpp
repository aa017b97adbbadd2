#pragma once

#include <vector>

#include "internal/core/domain/records.hpp"
#include "internal/core/error.hpp"

namespace vexlat::service {

Result<domain::Version> GetLatestVersion();
Result<std::vector<domain::Project>> GetProjects();
Result<std::vector<domain::Platform>> GetPlatforms();

// Downloads and writes every configured language's file; stops at the first error.
Status Pull();

}  // namespace vexlat::service
