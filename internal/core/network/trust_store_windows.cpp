// Schannel has no folder of CA files: libcurl refuses CURLOPT_CAPATH with it
// ("not built-in"), so SSL_CERT_DIR is ignored here and would otherwise fail
// every request. SSL_CERT_FILE (CURLOPT_CAINFO) works with Schannel.
#include "internal/core/network/trust_store.hpp"

namespace vexlat::network {

const char* CaFolderFromEnvironment() { return nullptr; }

}  // namespace vexlat::network
