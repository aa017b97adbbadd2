#include "internal/core/network/request.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "internal/core/conf/conf.hpp"
#include "internal/core/network/curl_library.hpp"
#include "internal/core/network/curl_share.hpp"
#include "internal/core/network/trust_store.hpp"

namespace vexlat::network {

extern const std::string_view BaseURL = VEXLAT_BASE_URL;

namespace {

// Caps what a Content-Length may make us reserve up front: a lying server then
// costs address space, while memory in use grows only with what it really sends.
constexpr curl_off_t maxBodyReserve = curl_off_t{128} << 20;
// Bound on all header lines of one answer, so headers cannot grow without limit.
constexpr std::size_t maxHeaderBytes = 256 * 1024;

// What the callbacks learn during one transfer.
struct Transfer {
  const CurlLibrary* curl = nullptr;
  CURL* easy = nullptr;
  long status = 0;  // the final status, once its headers are complete
  std::size_t headerBytes = 0;
  bool headersTooLarge = false;
  bool outOfMemory = false;
  std::size_t maxBody = 0;
  bool bodyTooLarge = false;
  std::string body;
};

std::string bodyTooLargeError(std::size_t maxBody) {
  const bool gib = maxBody % (std::size_t{1} << 30) == 0;
  return "The service's answer is larger than " + std::to_string(maxBody >> (gib ? 30 : 20)) + (gib ? " GiB" : " MiB");
}

std::string statusError(long status) {
  const char* format = status == 401   ? "Unauthorized status code: %d"
                       : status == 403 ? "Forbidden status code: %d"
                                       : "Unexpected status code: %d";
  char text[64];
  std::snprintf(text, sizeof text, format, static_cast<int>(status));
  return text;
}

size_t onHeader(char* data, size_t size, size_t count, void* userp) {
  auto& transfer = *static_cast<Transfer*>(userp);
  const size_t length = size * count;
  transfer.headerBytes += length;
  if (transfer.headerBytes > maxHeaderBytes) {
    transfer.headersTooLarge = true;
    return 0;
  }
  const std::string_view line(data, length);
  if (line != "\r\n" && line != "\n") return length;
  // The end of one block of headers: the status is known before any body byte.
  long status = 0;
  transfer.curl->easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 100 && status < 200) return length;  // interim answer; the final one follows
  // A proxy's answer to CONNECT (libcurl reports no status for it); the
  // service's answer follows through the tunnel.
  if (status == 0) return length;
  transfer.status = status;
  if (status != 200) return 0;  // a refused answer's body is not read
  curl_off_t contentLength = -1;
  if (transfer.curl->easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength) == CURLE_OK &&
      contentLength > 0) {
    if (static_cast<std::uint64_t>(contentLength) > transfer.maxBody) {
      transfer.bodyTooLarge = true;  // refused before a byte of it is read
      return 0;
    }
    try {
      transfer.body.reserve(static_cast<size_t>(std::min(contentLength, maxBodyReserve)));
    } catch (const std::bad_alloc&) {
      transfer.outOfMemory = true;
      return 0;
    }
  }
  return length;
}

size_t onBody(char* data, size_t size, size_t count, void* userp) {
  auto& transfer = *static_cast<Transfer*>(userp);
  const size_t length = size * count;
  if (transfer.status != 200) return 0;
  if (length > transfer.maxBody - transfer.body.size()) {
    transfer.bodyTooLarge = true;
    return 0;
  }
  try {
    transfer.body.append(data, length);
  } catch (const std::bad_alloc&) {
    transfer.outOfMemory = true;
    return 0;
  }
  return length;
}

// The trust store: a CA file or folder named by the environment, as OpenSSL
// reads them, in place of the built-in one of the same kind (no folder where
// the system's TLS reads none).
CURLcode setTrustStore(const CurlLibrary& curl, CURL* easy) {
  const char* file = std::getenv("SSL_CERT_FILE");
  if (file != nullptr && *file != '\0') {
    if (CURLcode rc = curl.easy_setopt(easy, CURLOPT_CAINFO, file); rc != CURLE_OK) return rc;
  }
  if (const char* dir = CaFolderFromEnvironment(); dir != nullptr) {
    if (CURLcode rc = curl.easy_setopt(easy, CURLOPT_CAPATH, dir); rc != CURLE_OK) return rc;
  }
  return CURLE_OK;
}

}  // namespace

Result<std::string> FetchBody(std::string_view baseUrl, std::string_view path, std::size_t maxBytes) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(RequestTimeLimitMs);

  // Loaded here, on the request's own thread, the first time any request runs.
  auto library = Curl();
  if (!library) return std::unexpected(std::move(library.error()));
  const CurlLibrary& curl = **library;

  // The URL is parsed before the configuration is read, so a bad one is
  // reported even when the configuration cannot be.
  std::string urlText;
  urlText.reserve(baseUrl.size() + path.size());
  urlText.append(baseUrl).append(path);
  std::unique_ptr<CURLU, void (*)(CURLU*)> url(curl.url(), curl.url_cleanup);
  if (!url) return Fail(curl.easy_strerror(CURLE_OUT_OF_MEMORY));
  if (urlText.find('\0') != std::string::npos) return Fail(curl.url_strerror(CURLUE_MALFORMED_INPUT));
  // PATH_AS_IS: the path goes out exactly as given, "." and ".." included.
  if (CURLUcode rc = curl.url_set(url.get(), CURLUPART_URL, urlText.c_str(), CURLU_PATH_AS_IS); rc != CURLUE_OK) {
    return Fail(curl.url_strerror(rc));
  }

  auto conf = conf::Instance();
  if (!conf) return std::unexpected(std::move(conf.error()));
  const std::string& apiKey = (*conf)->ApiKey;
  // A line break would end the header and smuggle the rest in as headers of its own.
  if (apiKey.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    return Fail("The API key contains a line break or a NUL character");
  }
  // libcurl drops "Name:" with nothing but blanks after it; "Name;" is its
  // spelling of a header sent with an empty value (HTTP trims the blanks anyway).
  const bool blank = apiKey.find_first_not_of(" \t") == std::string::npos;
  const std::string header = blank ? "X-API-Key;" : "X-API-Key: " + apiKey;
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(curl.slist_append(nullptr, header.c_str()),
                                                             curl.slist_free_all);
  if (!headers) return Fail(curl.easy_strerror(CURLE_OUT_OF_MEMORY));

  // Declared before the easy handle, so all of these outlive it.
  BorrowedShare share(curl);
  Transfer transfer;
  char errorText[CURL_ERROR_SIZE] = "";
  std::unique_ptr<CURL, void (*)(CURL*)> easy(curl.easy_init(), curl.easy_cleanup);
  if (!easy) return Fail(curl.easy_strerror(CURLE_OUT_OF_MEMORY));
  transfer.curl = &curl;
  transfer.easy = easy.get();
  transfer.maxBody = maxBytes;

  const auto remaining =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (remaining <= 0) return Fail(curl.easy_strerror(CURLE_OPERATION_TIMEDOUT));

  CURL* h = easy.get();
  CURLcode rc = CURLE_OK;
  auto set = [&rc](CURLcode result) {
    if (rc == CURLE_OK) rc = result;
  };
  set(curl.easy_setopt(h, CURLOPT_ERRORBUFFER, errorText));
  set(curl.easy_setopt(h, CURLOPT_CURLU, url.get()));
  set(curl.easy_setopt(h, CURLOPT_HTTPGET, 1L));
  set(curl.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https"));
  set(curl.easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()));
  set(curl.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L));
  set(curl.easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl.easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L));
  set(setTrustStore(curl, h));
  set(curl.easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
  // Proxies come from the environment (libcurl reads https_proxy, all_proxy and
  // no_proxy itself); their answers to CONNECT are kept from the header callback.
  set(curl.easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L));
  set(curl.easy_setopt(h, CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE)));  // the API key never goes to a proxy
  set(curl.easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining)));
  set(curl.easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader));
  set(curl.easy_setopt(h, CURLOPT_HEADERDATA, &transfer));
  set(curl.easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody));
  set(curl.easy_setopt(h, CURLOPT_WRITEDATA, &transfer));
  if (share.get() != nullptr) set(curl.easy_setopt(h, CURLOPT_SHARE, share.get()));
  if (rc != CURLE_OK) return Fail(curl.easy_strerror(rc));

  rc = curl.easy_perform(h);
  if (transfer.status != 0 && transfer.status != 200) return Fail(statusError(transfer.status));
  if (transfer.headersTooLarge) return Fail("The answer's headers are too large");
  if (transfer.bodyTooLarge) return Fail(bodyTooLargeError(maxBytes));
  if (transfer.outOfMemory) return Fail(curl.easy_strerror(CURLE_OUT_OF_MEMORY));
  if (rc != CURLE_OK) return Fail(errorText[0] != '\0' ? errorText : curl.easy_strerror(rc));
  long status = 0;
  curl.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) return Fail(statusError(status));
  return std::move(transfer.body);
}

}  // namespace vexlat::network
