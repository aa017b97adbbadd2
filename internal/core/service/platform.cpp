/*
 * Requests the platform list from the given base URL and returns the request's Result unchanged,
 * errors included.
 */
#include "internal/core/network/request.hpp"
#include "internal/core/service/service.hpp"

namespace vexlat::service {

Result<std::vector<domain::Platform>> GetPlatforms(std::string_view baseUrl) {
  return network::Get<std::vector<domain::Platform>>("/metadata/platforms", baseUrl);
}

}  // namespace vexlat::service
