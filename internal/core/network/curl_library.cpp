#include "internal/core/network/curl_library.hpp"

#include <dlfcn.h>

#include <mutex>
#include <string>

// The stable name of libcurl's shared library on the target system.
#ifndef VEXLAT_LIBCURL_FILE
#define VEXLAT_LIBCURL_FILE "libcurl.so.4"
#endif

namespace vexlat::network {

namespace {

std::string loaderError(const char* fallback) {
  const char* text = dlerror();
  return std::string("libcurl could not be loaded: ") + (text != nullptr ? text : fallback);
}

// Looks `name` up in `library` into `function`; false, with the loader's text
// left for dlerror(), when it is missing.
template <class Function>
bool find(void* library, const char* name, Function& function) {
  dlerror();  // clear an earlier, unrelated error
  void* symbol = dlsym(library, name);
  if (symbol == nullptr) return false;
  // POSIX guarantees that a function's address survives the trip through void*.
  function = reinterpret_cast<Function>(symbol);
  return true;
}

bool findAll(void* library, CurlLibrary& curl) {
  return find(library, "curl_global_init", curl.global_init) &&
         find(library, "curl_easy_strerror", curl.easy_strerror) &&
         find(library, "curl_easy_init", curl.easy_init) && find(library, "curl_easy_perform", curl.easy_perform) &&
         find(library, "curl_easy_cleanup", curl.easy_cleanup) && find(library, "curl_url", curl.url) &&
         find(library, "curl_url_set", curl.url_set) && find(library, "curl_url_cleanup", curl.url_cleanup) &&
         find(library, "curl_url_strerror", curl.url_strerror) &&
         find(library, "curl_slist_append", curl.slist_append) &&
         find(library, "curl_slist_free_all", curl.slist_free_all) &&
         find(library, "curl_share_init", curl.share_init) &&
         find(library, "curl_share_cleanup", curl.share_cleanup) &&
         find(library, "curl_easy_setopt", curl.easy_setopt_variadic) &&
         find(library, "curl_easy_getinfo", curl.easy_getinfo_variadic) &&
         find(library, "curl_share_setopt", curl.share_setopt_variadic);
}

Result<CurlLibrary> loadAndSetUp() {
  auto curl = LoadCurlLibrary(VEXLAT_LIBCURL_FILE);
  if (!curl) return curl;
  if (CURLcode rc = curl->global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) return Fail(curl->easy_strerror(rc));
  return curl;
}

}  // namespace

Result<CurlLibrary> LoadCurlLibrary(const char* file) {
  // RTLD_NOW: a dependency that cannot be resolved fails here, not mid-request.
  void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return Fail(loaderError("unknown error"));
  CurlLibrary curl;
  if (!findAll(library, curl)) {
    auto failure = Fail(loaderError("a function is missing"));
    dlclose(library);
    return failure;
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
