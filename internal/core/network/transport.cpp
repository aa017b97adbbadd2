/*
 * Wraps libcurl for one request: Url::Parse checks and holds a URL, and FetchBody runs a single
 * blocking transfer. Both obtain the library through Curl() first and return its error if it did
 * not load.
 */
#include "internal/core/network/transport.hpp"

#include <curl/curl.h>

#include "internal/core/network/curl_library.hpp"
#include "internal/core/network/curl_share.hpp"
#include "internal/core/network/exchange.hpp"
#include "internal/core/network/parsed_url.hpp"

namespace vexlat::network {

Result<Url> Url::Parse(const std::string& text) {
  // Loaded here, on the request's own thread, the first time any request runs.
  auto library = Curl();
  if (!library) return std::unexpected(std::move(library.error()));
  const CurlLibrary& curl = **library;

  auto parsed = std::make_shared<Parsed>(Parsed{{curl.url(), curl.url_cleanup}});
  if (!parsed->handle) return Fail(curl.easy_strerror(CURLE_OUT_OF_MEMORY));
  // c_str() would end at an embedded NUL, and libcurl would accept the part before it as the whole
  // URL.
  if (text.find('\0') != std::string::npos) return Fail(curl.url_strerror(CURLUE_MALFORMED_INPUT));
  // With no flags set, libcurl refuses a URL without a scheme and does not guess one.
  if (CURLUcode rc = curl.url_set(parsed->handle.get(), CURLUPART_URL, text.c_str(), 0); rc != CURLUE_OK) {
    return Fail(curl.url_strerror(rc));
  }
  return Url(std::move(parsed));
}

Result<std::string> FetchBody(const Request& request) {
  auto library = Curl();
  if (!library) return std::unexpected(std::move(library.error()));
  const CurlLibrary& curl = **library;

  // Declared before the handle is used, so both outlive the transfer.
  BorrowedShare share(curl);
  Exchange exchange(curl);
  CURL* easy = share.Easy();
  if (easy == nullptr) return Fail(curl.easy_strerror(CURLE_OUT_OF_MEMORY));
  if (auto prepared = exchange.Prepare(easy, request, share.get()); !prepared) {
    return std::unexpected(std::move(prepared.error()));
  }
  // Finish receives the result code on failure as well, and turns it into the body or the error.
  return exchange.Finish(curl.easy_perform(easy));
}

}  // namespace vexlat::network
