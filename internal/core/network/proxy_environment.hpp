#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"

// The proxy that libcurl takes from the environment for the service, read the
// same way for the program's own uses of it: the check before the first
// request, the hints after a failure, and the secrets no line may show.
namespace vexlat::network {

// A variable's value by its name, or null when it is not set.
using Environment = std::function<const char*(const char*)>;

struct EnvironmentProxy {
  std::string address;   // as the variable holds it, user name and password included
  std::string variable;  // the variable that names it
};

// libcurl's choice for an https address on `host`: the first of https_proxy,
// HTTPS_PROXY, all_proxy and ALL_PROXY that is set and not empty; none when
// no_proxy (or NO_PROXY) is "*" or names the host or a domain it ends in.
std::optional<EnvironmentProxy> ProxyFor(std::string_view host, const Environment& environment);

// The address without its user information: "http://proxy:3128" of
// "http://ci:pw@proxy:3128". The user information ends at the last "@", so a
// password that holds "#", "/", "?" or "@" without percent-encoding, which
// ends a URL's authority early, is taken out whole all the same.
std::string WithoutUserInformation(std::string_view address);

// What no line may show of the address: its user information and its
// password, each as written and percent-decoded.
std::vector<std::string> ProxySecrets(std::string_view address);

// Whether libcurl can use the address as a proxy: it reads it as a URL (as
// libcurl does, the scheme guessed when there is none) with a scheme it takes
// for a proxy. The error says why in libcurl's words and never holds the
// address. Loads libcurl.
Status CheckProxyAddress(std::string_view address);

// The host part of an address: "localhost" of "https://localhost:8443/api".
std::string_view HostOf(std::string_view address);

}  // namespace vexlat::network
