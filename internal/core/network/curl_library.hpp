#pragma once

#include <curl/curl.h>

#include <concepts>
#include <type_traits>

#include "internal/core/error.hpp"

namespace vexlat::network {

// What a variadic libcurl call may be given: exactly the types libcurl reads
// back with va_arg (long, curl_off_t, an object or a function pointer). An int
// or a size_t here would be read as a long of undefined upper bits.
template <class T>
concept CurlArgument = std::same_as<T, long> || std::same_as<T, curl_off_t> || std::is_pointer_v<T>;

// CURLSHOPT_SHARE and CURLSHOPT_UNSHARE read an int: the curl_lock_data value.
template <class T>
concept CurlShareArgument = std::same_as<T, curl_lock_data> || std::is_pointer_v<T>;

// The libcurl functions the client calls, looked up in the shared library when
// the first request needs them, so that runs which never request (-version,
// the first frame) do not pay for mapping libcurl and its many dependencies.
// Members carry libcurl's names without the "curl_" prefix: curl.easy_init().
struct CurlLibrary {
  CURLcode (*global_init)(long flags) = nullptr;
  curl_version_info_data* (*version_info)(CURLversion age) = nullptr;
  const char* (*easy_strerror)(CURLcode code) = nullptr;
  CURL* (*easy_init)() = nullptr;
  CURLcode (*easy_perform)(CURL* easy) = nullptr;
  void (*easy_cleanup)(CURL* easy) = nullptr;
  void (*easy_reset)(CURL* easy) = nullptr;
  CURLU* (*url)() = nullptr;
  CURLUcode (*url_set)(CURLU* url, CURLUPart part, const char* content, unsigned int flags) = nullptr;
  void (*url_cleanup)(CURLU* url) = nullptr;
  const char* (*url_strerror)(CURLUcode code) = nullptr;
  curl_slist* (*slist_append)(curl_slist* list, const char* text) = nullptr;
  void (*slist_free_all)(curl_slist* list) = nullptr;
  CURLSH* (*share_init)() = nullptr;
  CURLSHcode (*share_cleanup)(CURLSH* share) = nullptr;
  CURLM* (*multi_init)() = nullptr;
  CURLMcode (*multi_cleanup)(CURLM* multi) = nullptr;
  CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy) = nullptr;
  CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy) = nullptr;
  CURLMcode (*multi_perform)(CURLM* multi, int* running) = nullptr;
  CURLMcode (*multi_poll)(CURLM* multi, curl_waitfd* extra, unsigned int count, int timeoutMs, int* ready) = nullptr;
  CURLMsg* (*multi_info_read)(CURLM* multi, int* queued) = nullptr;
  const char* (*multi_strerror)(CURLMcode code) = nullptr;

  // The variadic functions, through wrappers that pass one argument of a type
  // libcurl can read (the header's type-checking macros do not reach a pointer).
  CURLcode (*easy_setopt_variadic)(CURL* easy, CURLoption option, ...) = nullptr;
  CURLcode (*easy_getinfo_variadic)(CURL* easy, CURLINFO info, ...) = nullptr;
  CURLSHcode (*share_setopt_variadic)(CURLSH* share, CURLSHoption option, ...) = nullptr;
  CURLMcode (*multi_setopt_variadic)(CURLM* multi, CURLMoption option, ...) = nullptr;

  template <CurlArgument T>
  CURLcode easy_setopt(CURL* easy, CURLoption option, T value) const {
    return easy_setopt_variadic(easy, option, value);
  }
  template <class T>
    requires CurlArgument<T> || std::same_as<T, double>
  CURLcode easy_getinfo(CURL* easy, CURLINFO info, T* out) const {
    return easy_getinfo_variadic(easy, info, out);
  }
  template <CurlArgument T>
  CURLMcode multi_setopt(CURLM* multi, CURLMoption option, T value) const {
    return multi_setopt_variadic(multi, option, value);
  }
  template <CurlShareArgument T>
  CURLSHcode share_setopt(CURLSH* share, CURLSHoption option, T value) const {
    return share_setopt_variadic(share, option, value);
  }
};

// libcurl, loaded and globally set up (curl_global_init) by the first call, on
// the calling thread; calls from several threads at once wait for that one
// set-up, and every later call returns its outcome. A failure to load reads
// "libcurl could not be loaded: " and the loader's own text.
Result<const CurlLibrary*> Curl();

// Opens `file` and looks up every function above, without the global set-up;
// Curl() opens the library's stable name, tests name other files. The library
// stays loaded for the life of the process once every function was found.
Result<CurlLibrary> LoadCurlLibrary(const char* file);

}  // namespace vexlat::network
