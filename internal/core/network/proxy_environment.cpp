#include "internal/core/network/proxy_environment.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <memory>

#include "internal/core/network/curl_library.hpp"

namespace vexlat::network {

namespace {

// libcurl's reading of no_proxy: "*", or names that the host is or ends in (after a ".").
bool bypassed(std::string_view host, std::string_view noProxy) {
  for (std::size_t at = 0; at <= noProxy.size();) {
    const auto comma = std::min(noProxy.find(',', at), noProxy.size());
    std::string_view entry = noProxy.substr(at, comma - at);
    entry.remove_prefix(std::min(entry.find_first_not_of(" \t"), entry.size()));
    entry = entry.substr(0, entry.find_last_not_of(" \t") + 1);
    if (entry.starts_with('.')) entry.remove_prefix(1);
    if (entry == "*") return true;
    if (!entry.empty() && (host == entry || (host.ends_with(entry) && host[host.size() - entry.size() - 1] == '.'))) {
      return true;
    }
    at = comma + 1;
  }
  return false;
}

// Where the authority begins: after "scheme://", or at the start.
std::size_t authorityStart(std::string_view address) {
  const auto scheme = address.find("://");
  return scheme == std::string_view::npos ? 0 : scheme + 3;
}

// The user information (before the last "@"), or nothing.
std::optional<std::string_view> userInformation(std::string_view address) {
  const std::size_t start = authorityStart(address);
  const auto at = address.rfind('@');
  if (at == std::string_view::npos || at < start) return std::nullopt;
  return address.substr(start, at - start);
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%XX" as its byte, as libcurl decodes a user name and password; any other "%" as it is.
std::string percentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// The schemes libcurl takes for a proxy; without one it takes http.
constexpr std::array<std::string_view, 7> kProxySchemes = {"http",   "https",   "socks",  "socks4",
                                                           "socks4a", "socks5", "socks5h"};

bool sameLetters(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

}  // namespace

std::optional<EnvironmentProxy> ProxyFor(std::string_view host, const Environment& environment) {
  for (const char* name : {"no_proxy", "NO_PROXY"}) {
    const char* value = environment(name);
    if (value != nullptr && *value != '\0') {
      if (bypassed(host, value)) return std::nullopt;
      break;
    }
  }
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    const char* value = environment(name);
    if (value != nullptr && *value != '\0') return EnvironmentProxy{value, name};
  }
  return std::nullopt;
}

std::string WithoutUserInformation(std::string_view address) {
  const auto user = userInformation(address);
  if (!user) return std::string(address);
  const std::size_t start = authorityStart(address);
  return std::string(address.substr(0, start)) + std::string(address.substr(start + user->size() + 1));
}

std::vector<std::string> ProxySecrets(std::string_view address) {
  const auto user = userInformation(address);
  if (!user) return {};
  std::vector<std::string> secrets = {std::string(*user), percentDecoded(*user)};
  if (const auto colon = user->find(':'); colon != std::string_view::npos) {
    const std::string_view password = user->substr(colon + 1);
    secrets.emplace_back(password);
    secrets.push_back(percentDecoded(password));
  }
  return secrets;
}

Status CheckProxyAddress(std::string_view address) {
  auto library = Curl();
  if (!library) return std::unexpected(std::move(library.error()));
  const CurlLibrary& curl = **library;
  const std::unique_ptr<CURLU, void (*)(CURLU*)> url(curl.url(), curl.url_cleanup);
  if (!url) return Fail(curl.easy_strerror(CURLE_OUT_OF_MEMORY));
  // As libcurl reads a proxy: its own scheme names allowed, a missing one guessed.
  const std::string text(address);
  constexpr unsigned int kAsAProxy = CURLU_NON_SUPPORT_SCHEME | CURLU_GUESS_SCHEME;
  if (CURLUcode rc = curl.url_set(url.get(), CURLUPART_URL, text.c_str(), kAsAProxy); rc != CURLUE_OK) {
    return Fail(curl.url_strerror(rc));
  }
  const auto end = address.find("://");
  if (end == std::string_view::npos) return {};
  const std::string_view scheme = address.substr(0, end);
  if (std::ranges::none_of(kProxySchemes, [&](std::string_view known) { return sameLetters(known, scheme); })) {
    return Fail("libcurl takes no proxy of the scheme " + std::string(scheme));
  }
  return {};
}

std::string_view HostOf(std::string_view address) {
  address.remove_prefix(authorityStart(address));
  address = address.substr(0, address.find_first_of("/?#"));
  if (const auto at = address.rfind('@'); at != std::string_view::npos) address.remove_prefix(at + 1);
  if (address.starts_with('[')) return address.substr(1, address.find(']') - 1);
  return address.substr(0, address.find(':'));
}

}  // namespace vexlat::network
