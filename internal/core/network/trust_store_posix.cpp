// OpenSSL-style TLS reads a folder of hashed CA files (CMake picks this file;
// Windows gets a sibling).
#include <cstdlib>

#include "internal/core/network/trust_store.hpp"

namespace vexlat::network {

const char* CaFolderFromEnvironment() {
  const char* dir = std::getenv("SSL_CERT_DIR");
  return dir != nullptr && *dir != '\0' ? dir : nullptr;
}

}  // namespace vexlat::network
