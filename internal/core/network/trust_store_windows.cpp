// Schannel has no folder of CA files: libcurl refuses CURLOPT_CAPATH and
// CURLOPT_PROXY_CAPATH with it ("not built-in"), so SSL_CERT_DIR is ignored here
// and would otherwise fail every request. SSL_CERT_FILE (CURLOPT_CAINFO) works
// with Schannel, and then it alone is trusted.
#include "internal/core/network/trust_store.hpp"

namespace vexlat::network {

bool TlsReadsCaFolders() { return false; }

}  // namespace vexlat::network
