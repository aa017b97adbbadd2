#include "internal/core/network/request.hpp"
#include "internal/core/service/service.hpp"

namespace vexlat::service {

Result<domain::Version> GetLatestVersionFrom(std::string_view baseUrl) {
  domain::Version version;
  if (auto status = network::GetFrom(baseUrl, "/metadata/cli-version", version); !status) {
    return std::unexpected(std::move(status.error()));
  }
  return version;
}

Result<domain::Version> GetLatestVersion() { return GetLatestVersionFrom(network::BaseURL); }

}  // namespace vexlat::service
