# `cpack -G ZIP` in the Windows build: vexlat-<version>-windows-x86_64.zip,
# one folder holding vexlat.exe, libcurl.dll, LICENSE, README.txt and the
# third-party licence notices of what is built into them, from the sources and
# packages this build used.
install(TARGETS vexlat RUNTIME DESTINATION .)
if(VEXLAT_WINDOWS_CURL)
  install(FILES ${vexlat_curl_dll} DESTINATION .)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
# The manual page, as every release archive carries it (roff, for man -l).
configure_file(${PROJECT_SOURCE_DIR}/docs/vexlat.1.in ${PROJECT_BINARY_DIR}/docs/vexlat.1 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/docs/vexlat.1 DESTINATION .)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in ${PROJECT_BINARY_DIR}/windows/README.txt @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/windows/README.txt DESTINATION .)

# The notices: curl, zlib, nghttp2 and utf8proc from their sources, nlohmann/json and the
# mingw-w64 runtime (its C runtime and winpthreads, and GCC's libgcc and
# libstdc++, all linked statically) from Debian's copyright files.
set(vexlat_notices
    "curl.txt=${vexlat_curl_source}/COPYING"
    "zlib.txt=${vexlat_zlib_source}/LICENSE"
    "nghttp2.txt=${vexlat_nghttp2_source}/COPYING"
    "utf8proc.txt=${vexlat_utf8proc_source}/LICENSE.md"
    "nlohmann-json.txt=/usr/share/doc/nlohmann-json3-dev/copyright"
    "mingw-w64-runtime.txt=/usr/share/doc/mingw-w64-x86-64-dev/copyright"
    "gcc-runtime.txt=/usr/share/doc/gcc-mingw-w64-base/copyright")
foreach(notice ${vexlat_notices})
  string(REPLACE "=" ";" notice "${notice}")
  list(GET notice 0 name)
  list(GET notice 1 source)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "No licence notice for the release zip at ${source}")
  endif()
  install(FILES ${source} DESTINATION third-party RENAME ${name})
endforeach()

set(CPACK_PACKAGE_NAME vexlat)
set(CPACK_PACKAGE_VENDOR "the vexlat developers")
set(CPACK_PACKAGE_FILE_NAME vexlat-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
