# The libraries of a cross build taken from sources rather than found installed
# (the Windows build and the macOS one): Debian's sources that scripts/deps.sh
# fetched into a cache outside the clone, utf8proc built from its one C file,
# libcurl's headers from its source, and nlohmann/json's headers copied from the
# machine's own package.
#   vexlat_cached_sources(package...)   sets vexlat_<package>_source for each
if(DEFINED ENV{XDG_CACHE_HOME})
  set(vexlat_default_source_cache "$ENV{XDG_CACHE_HOME}/vexlat/sources")
else()
  set(vexlat_default_source_cache "$ENV{HOME}/.cache/vexlat/sources")
endif()
set(VEXLAT_SOURCE_CACHE "${vexlat_default_source_cache}" CACHE PATH
    "Unpacked Debian sources of curl, zlib, nghttp2 and utf8proc (bash scripts/deps.sh windows)")

macro(vexlat_cached_sources)
  foreach(package ${ARGN})
    if(NOT EXISTS "${VEXLAT_SOURCE_CACHE}/${package}/.vexlat-fetched")
      message(FATAL_ERROR "No ${package} source in ${VEXLAT_SOURCE_CACHE}: run bash scripts/deps.sh windows")
    endif()
    # The build follows the cache's links, so a newer fetch configures again.
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 "${VEXLAT_SOURCE_CACHE}/${package}/.vexlat-fetched")
    get_filename_component(vexlat_${package}_source "${VEXLAT_SOURCE_CACHE}/${package}" REALPATH)
  endforeach()
endmacro()

# Headers only, as on the other systems: the host's nlohmann/json copied into a
# folder of its own (the host's include folder must not shadow the target's headers).
macro(vexlat_nlohmann_from_host)
  find_path(VEXLAT_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH
            NO_DEFAULT_PATH)
  if(NOT VEXLAT_NLOHMANN_INCLUDE)
    message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev")
  endif()
  file(COPY ${VEXLAT_NLOHMANN_INCLUDE}/nlohmann DESTINATION ${PROJECT_BINARY_DIR}/third_party/include)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${PROJECT_BINARY_DIR}/third_party/include)
endmacro()

# utf8proc: its one C file (with the data file it includes), linked statically.
macro(vexlat_utf8proc_from_source)
  add_library(vexlat_utf8proc STATIC ${vexlat_utf8proc_source}/utf8proc.c)
  target_compile_definitions(vexlat_utf8proc PUBLIC UTF8PROC_STATIC)
  target_include_directories(vexlat_utf8proc SYSTEM PUBLIC ${vexlat_utf8proc_source})
  add_library(utf8proc::utf8proc ALIAS vexlat_utf8proc)
endmacro()

# libcurl's headers, from the source its library is built from (or that the
# system's libcurl matches in its interface).
macro(vexlat_curl_headers_from_source)
  add_library(CURL::libcurl INTERFACE IMPORTED)
  target_include_directories(CURL::libcurl SYSTEM INTERFACE ${vexlat_curl_source}/include)
  file(STRINGS ${vexlat_curl_source}/include/curl/curlver.h vexlat_curl_version_line
       REGEX "^#define LIBCURL_VERSION \"[0-9.]+")
  string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" vexlat_curl_version "${vexlat_curl_version_line}")
  set(CURL_VERSION_STRING ${vexlat_curl_version})
endmacro()
