/*
 * Requests the project list from the given base URL; a failed request reaches the caller as its
 * Result.
 */
#include "internal/core/network/request.hpp"
#include "internal/core/service/service.hpp"

namespace vexlat::service {

Result<std::vector<domain::Project>> GetProjects(std::string_view baseUrl) {
  return network::Get<std::vector<domain::Project>>("/cli/projects", baseUrl);
}

}  // namespace vexlat::service
