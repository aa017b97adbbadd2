#include "internal/core/network/request.hpp"
#include "internal/core/service/service.hpp"

namespace vexlat::service {

Result<std::vector<domain::Platform>> GetPlatformsFrom(std::string_view baseUrl) {
  std::vector<domain::Platform> platforms;
  if (auto status = network::GetFrom(baseUrl, "/metadata/platforms", platforms); !status) {
    return std::unexpected(std::move(status.error()));
  }
  return platforms;
}

Result<std::vector<domain::Platform>> GetPlatforms() { return GetPlatformsFrom(network::BaseURL); }

}  // namespace vexlat::service
