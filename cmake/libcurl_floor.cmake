# VEXLAT_LIBCURL_FLOOR: the oldest libcurl the client works with, the newest
# release among the libcurl functions and options it uses, read from their table
# (rows "name,release,page"; the header and "#" lines do not match).
set(vexlat_libcurl_table ${PROJECT_SOURCE_DIR}/internal/core/network/libcurl_floor.csv)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${vexlat_libcurl_table})
file(STRINGS ${vexlat_libcurl_table} vexlat_libcurl_rows REGEX "^[A-Za-z_]+,[0-9.]+,")
set(VEXLAT_LIBCURL_FLOOR 0)
foreach(row IN LISTS vexlat_libcurl_rows)
  string(REPLACE "," ";" fields "${row}")
  list(GET fields 1 release)
  if(release VERSION_GREATER VEXLAT_LIBCURL_FLOOR)
    set(VEXLAT_LIBCURL_FLOOR ${release})
  endif()
endforeach()
if(NOT vexlat_libcurl_rows)
  message(FATAL_ERROR "no rows in ${vexlat_libcurl_table}")
endif()
