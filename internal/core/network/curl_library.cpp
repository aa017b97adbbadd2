#include "internal/core/network/curl_library.hpp"

#include <mutex>

namespace vexlat::network {

namespace {

Result<CurlLibrary> openAndSetUp() {
  auto curl = OpenCurlLibrary();
  if (!curl) return curl;
  if (CURLcode rc = curl->global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) return Fail(curl->easy_strerror(rc));
  return curl;
}

}  // namespace

Result<const CurlLibrary*> Curl() {
  static std::once_flag once;
  // Never destroyed: a detached request may still use libcurl while the process exits.
  static const Result<CurlLibrary>* opened = nullptr;
  std::call_once(once, [] { opened = new Result<CurlLibrary>(openAndSetUp()); });
  if (!*opened) return std::unexpected(opened->error());
  return &**opened;
}

}  // namespace vexlat::network
