# VEXLAT_LIBCURL_FLOOR: the oldest libcurl the package declares. It is the newest
# release among the libcurl functions and options the client passes to every
# libcurl, read from their table (rows "name,release,page[,used_from]"; the header
# and "#" lines do not match; a row with a used_from release is passed only from
# that release on and does not count), but never older than the libcurl of the
# oldest system the package is for.
#
# That system is Ubuntu 22.04, still a common CI runner: libcurl 7.81.0, and
# glibc 2.35, to which scripts/check_package.sh holds the binary's symbols.
set(VEXLAT_OLDEST_SYSTEM_LIBCURL 7.81.0)
set(vexlat_libcurl_table ${PROJECT_SOURCE_DIR}/internal/core/network/libcurl_floor.csv)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${vexlat_libcurl_table})
file(STRINGS ${vexlat_libcurl_table} vexlat_libcurl_rows REGEX "^[A-Za-z_]+,[0-9.]+,")
if(NOT vexlat_libcurl_rows)
  message(FATAL_ERROR "no rows in ${vexlat_libcurl_table}")
endif()
set(VEXLAT_LIBCURL_FLOOR ${VEXLAT_OLDEST_SYSTEM_LIBCURL})
foreach(row IN LISTS vexlat_libcurl_rows)
  string(REPLACE "," ";" fields "${row}")
  list(GET fields 1 release)
  list(LENGTH fields count)
  set(used_from "")
  if(count GREATER 3)
    list(GET fields 3 used_from)
  endif()
  if(used_from STREQUAL "" AND release VERSION_GREATER VEXLAT_LIBCURL_FLOOR)
    set(VEXLAT_LIBCURL_FLOOR ${release})
  endif()
endforeach()
