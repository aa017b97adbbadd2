#include "internal/core/network/exchange.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "internal/core/network/answer_body.hpp"
#include "internal/core/network/option_forms.hpp"
#include "internal/core/network/parsed_url.hpp"
#include "internal/core/network/trust_store.hpp"

namespace vexlat::network {

namespace {

// Bound on all header lines of one answer, so headers cannot grow without limit.
constexpr std::size_t maxHeaderBytes = 256 * 1024;

std::string bodyTooLargeError(std::size_t maxBody, bool decoded) {
  const bool gib = maxBody % (std::size_t{1} << 30) == 0;
  return "The service's answer is larger than " + std::to_string(maxBody >> (gib ? 30 : 20)) + (gib ? " GiB" : " MiB") +
         (decoded ? " once decompressed" : "");
}

std::unexpected<Error> statusError(long status, std::string retryAfter) {
  const char* format = status == 401   ? "Unauthorized status code: %d"
                       : status == 403 ? "Forbidden status code: %d"
                                       : "Unexpected status code: %d";
  char text[64];
  std::snprintf(text, sizeof text, format, static_cast<int>(status));
  return std::unexpected(Error{text, ErrorKind::HttpStatus, static_cast<int>(status), std::move(retryAfter)});
}

// What a failed transfer's code says about trying again: a refused or reset
// connection, a name that did not resolve and a time-out may pass; a
// certificate the trust store does not accept is named for the user's hint.
ErrorKind transferErrorKind(CURLcode rc) {
  switch (rc) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      return ErrorKind::Transient;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      return ErrorKind::Certificate;
    default:
      return ErrorKind::Other;
  }
}

std::unexpected<Error> transferError(const CurlLibrary& curl, CURLcode rc, std::string text) {
  return std::unexpected(Error{std::move(text), transferErrorKind(rc), 0, "", curl.easy_strerror(rc)});
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

bool equalsNoCase(std::string_view text, std::string_view other) {
  return text.size() == other.size() && startsWithNoCase(text, other);
}

// The value of a header line, without the blanks and line end around it.
std::string_view headerValue(std::string_view line, std::size_t nameLength) {
  std::string_view value = line.substr(nameLength);
  const auto first = value.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = value.find_last_not_of(" \t\r\n");
  return value.substr(first, last - first + 1);
}

// Whether a header line names a content encoding other than none: the body's
// bytes then differ from what the write callback gets (libcurl decodes them).
bool namesContentEncoding(std::string_view line) {
  constexpr std::string_view name = "content-encoding:";
  if (!startsWithNoCase(line, name)) return false;
  const std::string_view value = headerValue(line, name.size());
  return !value.empty() && !equalsNoCase(value, "identity");
}

// The raw Retry-After value is kept for the caller's retry policy to read.
constexpr std::string_view retryAfterName = "retry-after:";

size_t onHeader(char* data, size_t size, size_t count, void* userp) {
  auto& transfer = *static_cast<Exchange::Transfer*>(userp);
  const size_t length = size * count;
  transfer.headerBytes += length;
  if (transfer.headerBytes > maxHeaderBytes) {
    transfer.headersTooLarge = true;
    return 0;
  }
  const std::string_view line(data, length);
  if (line.starts_with("HTTP/")) {  // a new block of headers
    transfer.contentEncoded = false;
    transfer.retryAfter.clear();
  }
  if (namesContentEncoding(line)) transfer.contentEncoded = true;
  if (startsWithNoCase(line, retryAfterName)) transfer.retryAfter = headerValue(line, retryAfterName.size());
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
  if (transfer.curl->easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength) != CURLE_OK) {
    contentLength = -1;
  }
  // The bound holds on the bytes as decoded: an encoded length says nothing of them.
  if (!transfer.contentEncoded && contentLength > 0 && static_cast<std::uint64_t>(contentLength) > transfer.maxBody) {
    transfer.bodyTooLarge = true;  // refused before a byte of it is read
    return 0;
  }
  try {
    transfer.body.reserve(InitialBodyReserve(contentLength, transfer.contentEncoded));
  } catch (const std::bad_alloc&) {
    transfer.outOfMemory = true;
    return 0;
  }
  return length;
}

size_t onBody(char* data, size_t size, size_t count, void* userp) {
  auto& transfer = *static_cast<Exchange::Transfer*>(userp);
  const size_t length = size * count;
  if (transfer.status != 200) return 0;
  if (length > transfer.maxBody - transfer.body.size()) {
    transfer.bodyTooLarge = true;
    return 0;
  }
  try {
    AppendToBody(transfer.body, std::string_view(data, length), transfer.maxBody);
  } catch (const std::bad_alloc&) {
    transfer.outOfMemory = true;
    return 0;
  }
  return length;
}

// Each option of the request's standard form in a function of its own, given
// the loaded libcurl and the handle. Where libcurl's release decides the form
// (OptionForms), the older one keeps the same meaning.

// HTTPS only, in the loaded libcurl's form of the option.
CURLcode setProtocols(const CurlLibrary& curl, CURL* easy, const OptionForms& forms) {
  if (forms.protocolsAsText) return curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
  // The bit mask is deprecated in the headers we build with, not in the libcurl
  // releases before 7.85 that it is for.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  return curl.easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTPS));
#pragma GCC diagnostic pop
}

// A transfer given up at the time limit is cleaned up without waiting for its
// resolver thread, so a resolver that never answers cannot hold the request
// past the limit. Before 7.87 libcurl waits for it.
CURLcode setQuickExit(const CurlLibrary& curl, CURL* easy, const OptionForms& forms) {
  if (!forms.quickExit) return CURLE_OK;
  return curl.easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
}

// The trust store that SSL_CERT_FILE and SSL_CERT_DIR name, in place of the
// system's whole store, else the system's, for the service and an https proxy alike.
CURLcode setTrustStore(const CurlLibrary& curl, CURL* easy) {
  const std::vector<CaSetting> named =
      TrustStoreSettings(std::getenv("SSL_CERT_FILE"), std::getenv("SSL_CERT_DIR"), TlsReadsCaFolders());
  for (const CaSetting& setting : named.empty() ? SystemTrustStore() : named) {
    if (CURLcode rc = curl.easy_setopt(easy, setting.option, setting.value); rc != CURLE_OK) return rc;
  }
  return CURLE_OK;
}

// Proxies come from the environment (libcurl reads https_proxy, all_proxy and
// no_proxy itself), and are answered in the scheme their challenge asks for
// (Basic, Digest, NTLM or Negotiate, as libcurl was built with them), so
// credentials are not sent unasked to a proxy that wants another. Their
// answers to CONNECT are kept from the header callback, and the API key never
// goes to them.
CURLcode setProxy(const CurlLibrary& curl, CURL* easy) {
  if (CURLcode rc = curl.easy_setopt(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY)); rc != CURLE_OK) {
    return rc;
  }
  if (CURLcode rc = curl.easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L); rc != CURLE_OK) return rc;
  return curl.easy_setopt(easy, CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE));
}

// Every encoding the loaded libcurl decodes is offered (gzip, deflate, and
// brotli or zstd where it has them); it decodes the body before the write
// callback, which bounds the decoded bytes.
CURLcode setCompression(const CurlLibrary& curl, CURL* easy) {
  return curl.easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
}

// Names the client and its release, for proxies that refuse requests without
// one and for the service to tell releases apart.
CURLcode setUserAgent(const CurlLibrary& curl, CURL* easy) {
  return curl.easy_setopt(easy, CURLOPT_USERAGENT, VEXLAT_USER_AGENT);
}

}  // namespace

Status Exchange::Prepare(CURL* easy, const Request& request, CURLSH* share) {
  using Clock = std::chrono::steady_clock;
  const CurlLibrary& curl = curl_;
  const OptionForms forms = ChooseOptionForms(curl.version_info(CURLVERSION_FIRST)->version_num);

  const std::string& apiKey = request.apiKey;
  // A line break would end the header and smuggle the rest in as headers of its own.
  if (apiKey.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    return Fail("The API key contains a line break or a NUL character");
  }
  // libcurl drops "Name:" with nothing but blanks after it; "Name;" is its
  // spelling of a header sent with an empty value (HTTP trims the blanks anyway).
  const bool blank = apiKey.find_first_not_of(" \t") == std::string::npos;
  const std::string header = blank ? "X-API-Key;" : "X-API-Key: " + apiKey;
  headers_.reset(curl.slist_append(nullptr, header.c_str()));
  if (!headers_) return Fail(curl.easy_strerror(CURLE_OUT_OF_MEMORY));

  url_ = request.url.parsed_;
  transfer_.curl = &curl;
  transfer_.easy = easy;
  transfer_.maxBody = request.maxBytes;

  const auto remaining =
      std::chrono::duration_cast<std::chrono::milliseconds>(request.deadline - Clock::now()).count();
  if (remaining <= 0) {
    return transferError(curl, CURLE_OPERATION_TIMEDOUT, curl.easy_strerror(CURLE_OPERATION_TIMEDOUT));
  }

  CURL* h = easy;
  CURLcode rc = CURLE_OK;
  auto set = [&rc](CURLcode result) {
    if (rc == CURLE_OK) rc = result;
  };
  set(curl.easy_setopt(h, CURLOPT_ERRORBUFFER, errorText_));
  set(curl.easy_setopt(h, CURLOPT_CURLU, url_->handle.get()));
  set(curl.easy_setopt(h, CURLOPT_HTTPGET, 1L));
  set(setProtocols(curl, h, forms));
  set(curl.easy_setopt(h, CURLOPT_HTTPHEADER, headers_.get()));
  set(setUserAgent(curl, h));
  set(setCompression(curl, h));
  set(curl.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L));
  set(curl.easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl.easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L));
  set(setTrustStore(curl, h));
  set(setProxy(curl, h));
  set(curl.easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
  set(curl.easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining)));
  set(setQuickExit(curl, h, forms));
  set(curl.easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader));
  set(curl.easy_setopt(h, CURLOPT_HEADERDATA, &transfer_));
  set(curl.easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody));
  set(curl.easy_setopt(h, CURLOPT_WRITEDATA, &transfer_));
  // Set even when null: a reused handle must not keep the share of its last call.
  set(curl.easy_setopt(h, CURLOPT_SHARE, share));
  if (rc != CURLE_OK) return Fail(curl.easy_strerror(rc));
  return {};
}

Result<std::string> Exchange::Finish(CURLcode rc) {
  const CurlLibrary& curl = curl_;
  Transfer& transfer = transfer_;
  if (transfer.status != 0 && transfer.status != 200) {
    return statusError(transfer.status, std::move(transfer.retryAfter));
  }
  if (transfer.headersTooLarge) return Fail("The answer's headers are too large");
  if (transfer.bodyTooLarge) return Fail(bodyTooLargeError(transfer.maxBody, transfer.contentEncoded));
  if (transfer.outOfMemory) return Fail(curl.easy_strerror(CURLE_OUT_OF_MEMORY));
  if (rc != CURLE_OK) {
    auto failure = transferError(curl, rc, errorText_[0] != '\0' ? errorText_ : curl.easy_strerror(rc));
    // A proxy that refused the tunnel (407, 403) answers the same way next
    // time; one that could not reach the service (502, 503, 504) may not.
    long proxyStatus = 0;
    if (curl.easy_getinfo(transfer.easy, CURLINFO_HTTP_CONNECTCODE, &proxyStatus) == CURLE_OK && proxyStatus >= 300) {
      const bool passing = proxyStatus == 408 || proxyStatus == 429 || (proxyStatus >= 502 && proxyStatus <= 504);
      failure.error().kind = passing ? ErrorKind::Transient : ErrorKind::Other;
    }
    return failure;
  }
  long status = 0;
  curl.easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) return statusError(status, std::move(transfer.retryAfter));
  return std::move(transfer_.body);
}

}  // namespace vexlat::network
