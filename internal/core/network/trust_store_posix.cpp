// OpenSSL-style TLS reads a folder of hashed CA files (CMake picks this file;
// Windows gets a sibling).
#include "internal/core/network/trust_store.hpp"

namespace vexlat::network {

bool TlsReadsCaFolders() { return true; }

}  // namespace vexlat::network
