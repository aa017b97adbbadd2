#pragma once

#include <curl/curl.h>

#include <memory>

#include "internal/core/network/transport.hpp"

namespace vexlat::network {

// What a parsed address holds: libcurl's handle of it. Seen only by the files
// that hand it to libcurl.
struct Url::Parsed {
  std::unique_ptr<CURLU, void (*)(CURLU*)> handle;
};

}  // namespace vexlat::network
