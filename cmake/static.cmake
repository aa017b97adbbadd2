# The static Linux build (VEXLAT_STATIC): one file without a dynamic section's
# NEEDED entries, for any Linux of its architecture. libcurl comes from the
# prefix scripts/static_curl.sh built; OpenSSL, nghttp2, c-ares and zlib from the
# static libraries Debian ships for the target architecture; the C library and
# the C++ runtime are linked in as well.
#   cmake -S . -B build/static -DVEXLAT_STATIC=ON -DVEXLAT_STATIC_CURL=$(bash scripts/static_curl.sh x86_64)
# (and -DCMAKE_TOOLCHAIN_FILE=cmake/linux-aarch64.cmake for aarch64).
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  message(FATAL_ERROR "VEXLAT_STATIC builds for Linux only")
endif()
if(NOT EXISTS "${VEXLAT_STATIC_CURL}/lib/libcurl.a")
  message(FATAL_ERROR "No static libcurl in '${VEXLAT_STATIC_CURL}': set VEXLAT_STATIC_CURL to what "
                      "bash scripts/static_curl.sh ${CMAKE_SYSTEM_PROCESSOR} prints")
endif()

# curl's source, which that libcurl was built from, for its notice.
include(${CMAKE_CURRENT_LIST_DIR}/cached_sources.cmake)
vexlat_cached_sources(curl)

# The libraries as Debian ships them, each found as its .a alone.
set(vexlat_static_libraries)
foreach(name ssl crypto nghttp2 cares z)
  find_library(VEXLAT_STATIC_${name} NAMES lib${name}.a REQUIRED NO_CACHE)
  list(APPEND vexlat_static_libraries ${VEXLAT_STATIC_${name}})
endforeach()

add_library(CURL::libcurl STATIC IMPORTED)
set_target_properties(CURL::libcurl PROPERTIES
  IMPORTED_LOCATION ${VEXLAT_STATIC_CURL}/lib/libcurl.a
  INTERFACE_INCLUDE_DIRECTORIES ${VEXLAT_STATIC_CURL}/include
  # libcurl's header marks its functions as imported from a shared library unless told.
  INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB
  INTERFACE_LINK_LIBRARIES "${vexlat_static_libraries};Threads::Threads")
file(STRINGS ${VEXLAT_STATIC_CURL}/include/curl/curlver.h vexlat_curl_version_line
     REGEX "^#define LIBCURL_VERSION \"[0-9.]+")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" CURL_VERSION_STRING "${vexlat_curl_version_line}")

# A static PIE (-static-pie), as every other build but the sanitized and fuzzing
# ones links a position-independent program: the code of OpenSSL, libcurl and
# nghttp2, which read what the service and proxies send, is never at an address
# known in advance. It costs start-up time: the program relocates itself at
# every start, writing some 21,000 pointers of those libraries' tables (162 page
# faults for -version against the dynamic program's 73), about 1.4 times the
# dynamic program's start, where a fixed address would start faster than it.
if(VEXLAT_SANITIZE OR VEXLAT_FUZZ)
  message(FATAL_ERROR "VEXLAT_STATIC goes without the sanitizers and fuzzing")
endif()
set(CMAKE_C_LINK_OPTIONS_PIE -static-pie)
set(CMAKE_CXX_LINK_OPTIONS_PIE -static-pie)
