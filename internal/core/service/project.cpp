#include "internal/core/network/request.hpp"
#include "internal/core/service/service.hpp"

namespace vexlat::service {

Result<std::vector<domain::Project>> GetProjectsFrom(std::string_view baseUrl) {
  std::vector<domain::Project> projects;
  if (auto status = network::GetFrom(baseUrl, "/cli/projects", projects); !status) {
    return std::unexpected(std::move(status.error()));
  }
  return projects;
}

Result<std::vector<domain::Project>> GetProjects() { return GetProjectsFrom(network::BaseURL); }

}  // namespace vexlat::service
