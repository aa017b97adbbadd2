#include "internal/core/network/request.hpp"
#include "internal/core/service/service.hpp"

namespace vexlat::service {

Result<domain::Version> GetLatestVersion(std::string_view baseUrl) {
  return GetLatestVersion(network::Attempts{}, baseUrl);
}

Result<domain::Version> GetLatestVersion(const network::Attempts& attempts, std::string_view baseUrl) {
  return network::Get<domain::Version>("/metadata/cli-version", baseUrl, attempts);
}

}  // namespace vexlat::service
