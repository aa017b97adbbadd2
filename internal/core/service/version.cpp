#include "internal/core/network/request.hpp"
#include "internal/core/service/service.hpp"

namespace vexlat::service {

Result<domain::Version> GetLatestVersion(std::string_view baseUrl) {
  return network::Get<domain::Version>("/metadata/cli-version", baseUrl);
}

}  // namespace vexlat::service
