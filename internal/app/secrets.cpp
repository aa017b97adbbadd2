/*
 * Gathers the strings the printer masks. The proxy's are worked out once, while the API key is
 * asked for on each call, since a setter can replace it during the run.
 */
#include "internal/app/secrets.hpp"

#include <cstdlib>

#include "internal/core/conf/conf.hpp"
#include "internal/core/network/proxy_environment.hpp"
#include "internal/core/network/request.hpp"
#include "internal/term/printable.hpp"

namespace vexlat::app {

std::vector<std::string> Secrets() {
  // The environment does not change while the program runs: read once.
  static const std::vector<std::string> proxySecrets = [] {
    const auto proxy = network::ProxyFor(network::HostOf(network::BaseURL),
                                         [](const char* name) { return std::getenv(name); });
    return proxy ? network::ProxySecrets(proxy->address) : std::vector<std::string>{};
  }();
  // A copy, so that the key added below never piles up in the static list.
  std::vector<std::string> secrets = proxySecrets;
  secrets.push_back(conf::LoadedApiKey());
  return secrets;
}

void HideSecrets() { term::SetSecretsSource(&Secrets); }

}  // namespace vexlat::app
