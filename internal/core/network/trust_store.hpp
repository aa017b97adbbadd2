#pragma once

#include <curl/curl.h>

#include <functional>
#include <span>
#include <vector>

// Where a request's trust store comes from: SSL_CERT_FILE and SSL_CERT_DIR,
// else the system's store, for the service and an https proxy alike.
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

// Where the usual Linux distributions keep the system's CAs, in the order they
// are tried: one PEM bundle, and a folder of hashed CA files.
inline constexpr const char* kSystemCaFiles[] = {
    "/etc/ssl/certs/ca-certificates.crt",                 // Debian, Ubuntu (Alpine with ca-certificates)
    "/etc/pki/tls/certs/ca-bundle.crt",                   // RHEL, Fedora, CentOS, Amazon Linux
    "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem",  // RHEL, Fedora (where the above links to)
    "/etc/ssl/ca-bundle.pem",                             // SUSE, openSUSE
    "/etc/ssl/cert.pem",                                  // Alpine
};
inline constexpr const char* kSystemCaFolders[] = {
    "/etc/ssl/certs",  // Debian, Ubuntu, SUSE, Alpine (a link to /etc/pki/tls/certs on Fedora)
};

// The CA options for the first of `files` and the first of `folders` that
// exist, as `exists(path, isFolder)` finds them (a folder alone, a file alone
// or both); none found: no option, and libcurl trusts nothing.
std::vector<CaSetting> ProbedSystemStore(std::span<const char* const> files, std::span<const char* const> folders,
                                         const std::function<bool(const char* path, bool isFolder)>& exists);

// The CA options of the system's store, when the environment names none. Where
// libcurl is the system's own it finds that store itself: no option. Where
// libcurl is linked into a static program it has no store compiled in: the
// distributions' usual places are probed, once. One file per kind of build.
const std::vector<CaSetting>& SystemTrustStore();

}  // namespace vexlat::network
