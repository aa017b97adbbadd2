# `cmake --install <build> --prefix <dir>`: the program and its manual page.
# The Windows build installs the release zip's one flat folder instead.
include(${CMAKE_CURRENT_LIST_DIR}/notices.cmake)
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_package.cmake)
  return()
endif()
include(GNUInstallDirs)

configure_file(${PROJECT_SOURCE_DIR}/docs/vexlat.1.in ${PROJECT_BINARY_DIR}/docs/vexlat.1 @ONLY)

install(TARGETS vexlat RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${PROJECT_BINARY_DIR}/docs/vexlat.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT manual)
