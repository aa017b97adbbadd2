# `cpack -G DEB` in a Release build: vexlat_<version>-1_<arch>.deb, laid out as
# Debian's policy asks (compressed manual page and changelogs, a copyright file).
# The package takes the program and the `debian` component below; the plain
# manual page of `cmake --install` stays out of it.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()
find_program(VEXLAT_GZIP gzip)
if(NOT VEXLAT_GZIP)
  message(STATUS "gzip not found: no Debian package rules")
  return()
endif()

set(CPACK_PACKAGE_NAME vexlat)
set(CPACK_PACKAGE_VENDOR "the vexlat developers")
set(CPACK_PACKAGE_CONTACT "vexlat developers <maintainers@vexlat.dev>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pull an app's translation files from a localisation service")
# The long description; CPack puts the summary above it as the synopsis line.
set(CPACK_PACKAGE_DESCRIPTION "vexlat is the command-line client of a localisation web service. Run in the
root folder of an app project, it takes over the terminal with a small
keyboard-driven interface.
.
Its setup wizard asks for the API key, a project, the target platform and the
translations folder, and writes vexlat.json. Later runs check for a newer
release and pull every language's translation file over HTTPS, writing each
one atomically into the platform's folder layout (Android, iOS, flat JSON and
others).")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL program debian)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl is loaded at run time (dlopen of libcurl.so.4 on first use), which
# dpkg-shlibdeps cannot see: the floor is the newest release among the functions
# and options the client uses (cmake/libcurl_floor.cmake, from their table).
# While the binary still links it, shlibdeps names libcurl4 as well: harmless.
# On 64-bit Debian 13 and Ubuntu 24.04, libcurl4t64 provides libcurl4.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= ${VEXLAT_LIBCURL_FLOOR}) | libcurl4t64")
# The static build needs nothing of the system (its package may be for another
# architecture than this machine's).
if(VEXLAT_STATIC)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  endif()
endif()

# Debian's documents, compressed with gzip -9n (no name or time stamp inside,
# so the same sources give the same package).
set(debianDocs ${PROJECT_BINARY_DIR}/debian)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${debianDocs}/changelog.Debian @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${debianDocs}/changelog COPYONLY)
configure_file(${PROJECT_BINARY_DIR}/docs/vexlat.1 ${debianDocs}/vexlat.1 COPYONLY)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
# Then the notices of the third-party code built into the program (notices.cmake).
set(thirdParty "")
foreach(notice ${VEXLAT_NOTICES})
  get_filename_component(name ${notice} NAME_WE)
  file(READ ${notice} text)
  string(APPEND thirdParty "\n--- ${name}, built into the program ---\n\n${text}")
endforeach()
file(WRITE ${debianDocs}/copyright.new "vexlat, packaged from its own source tree.\n\n${license}${thirdParty}")
file(COPY_FILE ${debianDocs}/copyright.new ${debianDocs}/copyright ONLY_IF_DIFFERENT)

set(compressed)
foreach(name changelog.Debian changelog vexlat.1)
  add_custom_command(OUTPUT ${debianDocs}/${name}.gz
                     COMMAND ${VEXLAT_GZIP} -9 -n -f -k ${debianDocs}/${name}
                     DEPENDS ${debianDocs}/${name} VERBATIM)
  list(APPEND compressed ${debianDocs}/${name}.gz)
endforeach()
add_custom_target(vexlat_debian_docs ALL DEPENDS ${compressed})

set(docDir ${CMAKE_INSTALL_DATADIR}/doc/vexlat)
install(FILES ${debianDocs}/changelog.Debian.gz ${debianDocs}/changelog.gz ${debianDocs}/copyright
        DESTINATION ${docDir} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${debianDocs}/vexlat.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME vexlat COMPONENT debian EXCLUDE_FROM_ALL)

include(CPack)
