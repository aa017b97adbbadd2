# The macOS build made on Linux (cmake/macos.cmake): utf8proc and libcurl's
# headers from the Debian sources in the cache, as the Windows build takes
# them, and nlohmann/json's headers from this machine. libcurl itself is the
# system's libcurl.4.dylib, loaded at run time.
include(${CMAKE_CURRENT_LIST_DIR}/cached_sources.cmake)
vexlat_cached_sources(curl utf8proc)
vexlat_nlohmann_from_host()
vexlat_utf8proc_from_source()
vexlat_curl_headers_from_source()
