#include "internal/core/network/curl_library.hpp"

#include <mutex>
#include <string>

#include "internal/core/network/library_loader.hpp"

// The stable name of libcurl's shared library on the target system.
#ifndef VEXLAT_LIBCURL_FILE
#define VEXLAT_LIBCURL_FILE "libcurl.so.4"
#endif

namespace vexlat::network {

namespace {

std::unexpected<Error> loadFailure(const Error& loader) {
  return Fail("libcurl could not be loaded: " + loader.text);
}

// Looks `name` up in `library` into `function`; the loader's text when it is missing.
template <class Function>
Status find(LoadedLibrary* library, const char* name, Function& function) {
  auto found = FindFunction(library, name);
  if (!found) return std::unexpected(std::move(found.error()));
  function = reinterpret_cast<Function>(*found);
  return {};
}

Status findAll(LoadedLibrary* library, CurlLibrary& curl) {
  Status status;
  auto look = [&](const char* name, auto& function) {
    if (status) status = find(library, name, function);
  };
  look("curl_global_init", curl.global_init);
  look("curl_version_info", curl.version_info);
  look("curl_easy_strerror", curl.easy_strerror);
  look("curl_easy_init", curl.easy_init);
  look("curl_easy_perform", curl.easy_perform);
  look("curl_easy_cleanup", curl.easy_cleanup);
  look("curl_easy_reset", curl.easy_reset);
  look("curl_url", curl.url);
  look("curl_url_set", curl.url_set);
  look("curl_url_cleanup", curl.url_cleanup);
  look("curl_url_strerror", curl.url_strerror);
  look("curl_slist_append", curl.slist_append);
  look("curl_slist_free_all", curl.slist_free_all);
  look("curl_share_init", curl.share_init);
  look("curl_share_cleanup", curl.share_cleanup);
  look("curl_multi_init", curl.multi_init);
  look("curl_multi_cleanup", curl.multi_cleanup);
  look("curl_multi_add_handle", curl.multi_add_handle);
  look("curl_multi_remove_handle", curl.multi_remove_handle);
  look("curl_multi_perform", curl.multi_perform);
  look("curl_multi_poll", curl.multi_poll);
  look("curl_multi_info_read", curl.multi_info_read);
  look("curl_multi_strerror", curl.multi_strerror);
  look("curl_easy_setopt", curl.easy_setopt_variadic);
  look("curl_easy_getinfo", curl.easy_getinfo_variadic);
  look("curl_share_setopt", curl.share_setopt_variadic);
  look("curl_multi_setopt", curl.multi_setopt_variadic);
  return status;
}

Result<CurlLibrary> loadAndSetUp() {
  auto curl = LoadCurlLibrary(VEXLAT_LIBCURL_FILE);
  if (!curl) return curl;
  if (CURLcode rc = curl->global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) return Fail(curl->easy_strerror(rc));
  return curl;
}

}  // namespace

Result<CurlLibrary> LoadCurlLibrary(const char* file) {
  auto library = OpenLibrary(file);
  if (!library) return loadFailure(library.error());
  CurlLibrary curl;
  if (auto found = findAll(*library, curl); !found) {
    CloseLibrary(*library);
    return loadFailure(found.error());
  }
  return curl;
}

Result<const CurlLibrary*> Curl() {
  static std::once_flag once;
  // Never destroyed: a detached request may still use libcurl while the process exits.
  static const Result<CurlLibrary>* loaded = nullptr;
  std::call_once(once, [] { loaded = new Result<CurlLibrary>(loadAndSetUp()); });
  if (!*loaded) return std::unexpected(loaded->error());
  return &**loaded;
}

}  // namespace vexlat::network
