/*
 * Asks the service for its latest release and compares that with the client's own; the fetch's
 * Result goes into the judgement as it is, failure included.
 */
#include "internal/core/network/request.hpp"
#include "internal/core/service/service.hpp"

namespace vexlat::service {

Result<domain::Version> GetLatestVersion(std::string_view baseUrl) {
  return GetLatestVersion(network::Attempts{}, baseUrl);
}

Result<domain::Version> GetLatestVersion(const network::Attempts& attempts, std::string_view baseUrl) {
  return network::Get<domain::Version>("/metadata/cli-version", baseUrl, attempts);
}

Result<VersionVerdict> JudgeVersion(Result<domain::Version> latest, const domain::Version& current) {
  // Has to come first: on failure there is no Version for the lines below to read.
  if (!latest) return std::unexpected(std::move(latest.error()));
  const bool differs =
      latest->Major != current.Major || latest->Minor != current.Minor || latest->Patch != current.Patch;
  return VersionVerdict{.latest = *latest, .differs = differs, .mandatory = latest->Mandatory};
}

}  // namespace vexlat::service
