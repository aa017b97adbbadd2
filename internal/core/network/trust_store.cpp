/*
 * Turns CA paths into the options handed to libcurl. ProbedSystemStore picks the first existing
 * path of each kind and passes the pair to TrustStoreSettings, so probed and named paths follow
 * the same rules.
 */
#include "internal/core/network/trust_store.hpp"

namespace vexlat::network {

std::vector<CaSetting> TrustStoreSettings(const char* file, const char* folder, bool readsFolders) {
  const bool hasFile = file != nullptr && *file != '\0';
  const bool hasFolder = readsFolders && folder != nullptr && *folder != '\0';
  if (!hasFile && !hasFolder) return {};
  const char* fileValue = hasFile ? file : nullptr;
  const char* folderValue = hasFolder ? folder : nullptr;
  // The settings hold the caller's pointers, not copies, so the path strings must outlive them. A
  // kind that is not named goes in as null.
  std::vector<CaSetting> settings = {{CURLOPT_CAINFO, fileValue}, {CURLOPT_PROXY_CAINFO, fileValue}};
  if (readsFolders) {
    settings.push_back({CURLOPT_CAPATH, folderValue});
    settings.push_back({CURLOPT_PROXY_CAPATH, folderValue});
  }
  return settings;
}

std::vector<CaSetting> ProbedSystemStore(std::span<const char* const> files, std::span<const char* const> folders,
                                         const std::function<bool(const char* path, bool isFolder)>& exists) {
  auto first = [&](std::span<const char* const> paths, bool isFolder) -> const char* {
    for (const char* path : paths) {
      if (exists(path, isFolder)) return path;
    }
    return nullptr;
  };
  return TrustStoreSettings(first(files, false), first(folders, true), true);
}

}  // namespace vexlat::network
