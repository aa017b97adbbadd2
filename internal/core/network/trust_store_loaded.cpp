// libcurl loaded from the system finds the system's store as it was built to
// (CMake picks this file where libcurl is loaded; trust_store_linked.cpp otherwise).
#include "internal/core/network/trust_store.hpp"

namespace vexlat::network {

const std::vector<CaSetting>& SystemTrustStore() {
  static const std::vector<CaSetting> none;
  return none;
}

}  // namespace vexlat::network
