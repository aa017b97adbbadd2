// A static program's libcurl has no CA path compiled in, as it runs on any
// distribution: the system's store is found at run time (CMake picks this file
// where libcurl is linked in; trust_store_loaded.cpp otherwise).
#include <filesystem>
#include <system_error>

#include "internal/core/network/trust_store.hpp"

namespace vexlat::network {

const std::vector<CaSetting>& SystemTrustStore() {
  // Once per process: a CA bundle does not come or go during a pull.
  static const std::vector<CaSetting> found =
      ProbedSystemStore(kSystemCaFiles, kSystemCaFolders, [](const char* path, bool isFolder) {
        std::error_code error;  // unreadable counts as missing
        return isFolder ? std::filesystem::is_directory(path, error) : std::filesystem::is_regular_file(path, error);
      });
  return found;
}

}  // namespace vexlat::network
