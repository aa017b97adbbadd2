#pragma once

// Where the request's trust store may come from besides the CA file that
// SSL_CERT_FILE names (every system): one file per system, chosen by CMake.
namespace vexlat::network {

// The folder of CA certificates that SSL_CERT_DIR names, or nullptr when it is
// unset, empty, or the system's TLS reads no such folder.
const char* CaFolderFromEnvironment();

}  // namespace vexlat::network
