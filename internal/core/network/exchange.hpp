#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <memory>
#include <string>

#include "internal/core/error.hpp"
#include "internal/core/network/curl_library.hpp"
#include "internal/core/network/transport.hpp"

namespace vexlat::network {

// One exchange on one libcurl handle: the setting of every option of the
// request's standard form, what the callbacks learn while it runs, and its
// outcome. A request on its own (FetchBody) and one among many (ParallelFetch)
// go through this same setup and the same reading of the outcome. It must stay
// where it is while its handle runs: the handle points into it.
class Exchange {
 public:
  // What the callbacks learn during one transfer.
  struct Transfer {
    const CurlLibrary* curl = nullptr;
    CURL* easy = nullptr;
    long status = 0;  // the final status, once its headers are complete
    std::size_t headerBytes = 0;
    bool headersTooLarge = false;
    bool contentEncoded = false;  // of the block of headers being read
    std::string retryAfter;       // of the block of headers being read, raw
    bool outOfMemory = false;
    std::size_t maxBody = 0;
    bool bodyTooLarge = false;
    std::string body;
  };

  explicit Exchange(const CurlLibrary& curl) : curl_(curl), headers_(nullptr, curl.slist_free_all) {}
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  // Sets every option of `request` on `easy`, a fresh or reset handle, with
  // `share` (may be null) for its connections, TLS sessions and names. An API
  // key holding a line break or a NUL, a deadline already passed, or an option
  // libcurl refuses is an error, and nothing is sent.
  Status Prepare(CURL* easy, const Request& request, CURLSH* share);

  // The outcome once the handle has run and ended with `rc`: the body of a 200
  // answer, or the error texts of transport.hpp.
  Result<std::string> Finish(CURLcode rc);

  // The memory the body holds so far.
  std::size_t HeldBytes() const { return transfer_.body.capacity(); }

 private:
  const CurlLibrary& curl_;
  // The address libcurl reads while the transfer runs, held as long as it may.
  std::shared_ptr<const Url::Parsed> url_;
  Transfer transfer_;
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers_;
  char errorText_[CURL_ERROR_SIZE] = "";
};

}  // namespace vexlat::network
