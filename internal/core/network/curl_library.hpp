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

// Every libcurl function the client calls, as (member, libcurl's name). This
// list is the one place a function is named: it declares the table's members
// with the types of libcurl's own declarations, and fills them, whether
// libcurl is loaded at run time (each name looked up) or linked into the
// program (each function's address taken). The variadic ones (setopt, getinfo)
// are reached through the typed wrappers below.
#define VEXLAT_CURL_FUNCTIONS(X)                  \
  X(global_init, curl_global_init)                \
  X(version_info, curl_version_info)              \
  X(easy_strerror, curl_easy_strerror)            \
  X(easy_init, curl_easy_init)                    \
  X(easy_perform, curl_easy_perform)              \
  X(easy_cleanup, curl_easy_cleanup)              \
  X(easy_reset, curl_easy_reset)                  \
  X(url, curl_url)                                \
  X(url_set, curl_url_set)                        \
  X(url_cleanup, curl_url_cleanup)                \
  X(url_strerror, curl_url_strerror)              \
  X(slist_append, curl_slist_append)              \
  X(slist_free_all, curl_slist_free_all)          \
  X(share_init, curl_share_init)                  \
  X(share_cleanup, curl_share_cleanup)            \
  X(multi_init, curl_multi_init)                  \
  X(multi_cleanup, curl_multi_cleanup)            \
  X(multi_add_handle, curl_multi_add_handle)      \
  X(multi_remove_handle, curl_multi_remove_handle) \
  X(multi_perform, curl_multi_perform)            \
  X(multi_poll, curl_multi_poll)                  \
  X(multi_info_read, curl_multi_info_read)        \
  X(multi_strerror, curl_multi_strerror)          \
  X(easy_setopt_variadic, curl_easy_setopt)       \
  X(easy_getinfo_variadic, curl_easy_getinfo)     \
  X(share_setopt_variadic, curl_share_setopt)     \
  X(multi_setopt_variadic, curl_multi_setopt)

// The libcurl functions the client calls, found when the first request needs
// them: looked up in the shared library where it is loaded at run time, so that
// runs which never request (-version, the first frame) do not pay for mapping
// libcurl and its many dependencies, or linked into a static program.
// Members carry libcurl's names without the "curl_" prefix: curl.easy_init().
struct CurlLibrary {
#define VEXLAT_CURL_MEMBER(member, name) decltype(&::name) member = nullptr;
  VEXLAT_CURL_FUNCTIONS(VEXLAT_CURL_MEMBER)
#undef VEXLAT_CURL_MEMBER

  // The variadic functions, through wrappers that pass one argument of a type
  // libcurl can read (the header's type-checking macros do not reach a pointer).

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

// This build's libcurl without the global set-up: the library opened by its
// stable name and every function looked up (curl_library_loaded.cpp), or the
// functions linked into the program (curl_library_linked.cpp); CMake picks one.
Result<CurlLibrary> OpenCurlLibrary();

// Where libcurl is loaded at run time: opens `file` and looks up every function
// above, without the global set-up; OpenCurlLibrary opens the library's stable
// name, tests name other files. The library stays loaded for the life of the
// process once every function was found.
Result<CurlLibrary> LoadCurlLibrary(const char* file);

}  // namespace vexlat::network
