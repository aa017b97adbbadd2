#pragma once

#include <curl/curl.h>

#include <vector>

// Where a request's trust store comes from: SSL_CERT_FILE and SSL_CERT_DIR,
// for the service and an https proxy alike.
namespace vexlat::network {

// One CA option to hand to libcurl: a file or a folder, or null, which clears
// libcurl's built-in default of that kind.
struct CaSetting {
  CURLoption option;
  const char* value;
};

// The CA options for a CA file and a CA folder named by the environment (null
// or empty: not named). When either is named, the two together are the whole
// trust store: the built-in default of a kind not named is cleared, for the
// service and the proxy alike, so the system's store is not trusted besides
// them. Neither named: no option, the system's store as libcurl was built to
// find it. Where the system's TLS reads no folder (`readsFolders` false), a
// folder is ignored and no folder option is ever set, libcurl refusing them.
std::vector<CaSetting> TrustStoreSettings(const char* file, const char* folder, bool readsFolders);

// Whether the system's TLS reads a folder of hashed CA files (one file per system).
bool TlsReadsCaFolders();

}  // namespace vexlat::network
