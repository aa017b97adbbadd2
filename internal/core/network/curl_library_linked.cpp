// libcurl linked into the program, with its TLS library, in the static builds
// (CMake picks this file there; curl_library_loaded.cpp otherwise).
#include <openssl/ssl.h>

#include "internal/core/network/curl_library.hpp"

namespace vexlat::network {

Result<CurlLibrary> OpenCurlLibrary() {
  // OpenSSL is set up before libcurl does it, without reading a configuration
  // file: the host's (for its own OpenSSL, perhaps another release) could load
  // providers or engines from its folders, which a static program cannot load
  // and must not trust. The once-only set-up keeps this choice for libcurl's call.
  if (OPENSSL_init_ssl(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr) != 1) return Fail("OpenSSL could not be set up");
  CurlLibrary curl;
#define VEXLAT_CURL_LINK(member, name) curl.member = &::name;
  VEXLAT_CURL_FUNCTIONS(VEXLAT_CURL_LINK)
#undef VEXLAT_CURL_LINK
  return curl;
}

}  // namespace vexlat::network
