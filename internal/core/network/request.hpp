#pragma once

#include <string>
#include <string_view>

#include "internal/core/error.hpp"

namespace vexlat::network {

// The compiled-in address of the service's API, without a trailing "/".
extern const std::string_view BaseURL;

// GET of baseUrl + path with the stored API key; a 200 answer's first JSON value
// is decoded into `destination`. Tests use GetFrom with the sandbox's address.
template <class T>
Status GetFrom(std::string_view baseUrl, std::string_view path, T& destination);

template <class T>
Status Get(std::string_view path, T& destination) {
  return GetFrom(BaseURL, path, destination);
}

}  // namespace vexlat::network
