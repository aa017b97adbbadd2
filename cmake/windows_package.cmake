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

# The notices of what is built into them (cmake/notices.cmake).
install(FILES ${VEXLAT_NOTICES} DESTINATION third-party)

set(CPACK_PACKAGE_NAME vexlat)
set(CPACK_PACKAGE_VENDOR "the vexlat developers")
set(CPACK_PACKAGE_FILE_NAME vexlat-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
