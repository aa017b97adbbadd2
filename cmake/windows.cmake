# The Windows build (cmake/mingw-w64.cmake): the libraries built from sources
# rather than found installed, a static runtime, a manifest and the linker's
# protections for every program, and libcurl as a DLL beside the program.
if(NOT MINGW)
  message(FATAL_ERROR "The Windows build is made with mingw-w64: -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake")
endif()

# Sources that scripts/deps.sh fetched from Debian, outside the clone.
include(${CMAKE_CURRENT_LIST_DIR}/cached_sources.cmake)
vexlat_cached_sources(curl zlib nghttp2 utf8proc)

# Every program (and the curl DLL) carries its own C and C++ runtime: nothing
# from mingw needs to be shipped beside it. libstdc++'s archive and the C++23
# objects both define type_info::operator== (inline in one, out of line in the
# other), which a -static link refuses without --allow-multiple-definition.
add_link_options(-static LINKER:--allow-multiple-definition)
# Address-space layout randomisation with the full 64-bit range, and no
# execution of data pages. (Control Flow Guard needs -mguard=cf, which GCC 12
# and binutils 2.40 do not have.)
set(vexlat_windows_link_protections LINKER:--dynamicbase,--high-entropy-va,--nxcompat)
add_link_options(${vexlat_windows_link_protections})
# GCC's stack protector calls into libssp on mingw.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  link_libraries(ssp)
endif()

# The manifest: UTF-8 as the process's code page, for the program and the tests.
set(VEXLAT_WINDOWS_MANIFEST_RC ${CMAKE_CURRENT_LIST_DIR}/windows/manifest.rc)
enable_language(RC)

vexlat_nlohmann_from_host()
vexlat_utf8proc_from_source()
vexlat_curl_headers_from_source()

# GoogleTest from Debian's source package of it (libgtest-dev), built with the
# same compiler.
if(NOT VEXLAT_GTEST_SOURCE_DIR)
  set(VEXLAT_GTEST_SOURCE_DIR /usr/src/googletest)
endif()

# libcurl as a DLL with Schannel, the system's TLS, zlib for compressed answers
# and nghttp2 for HTTP/2 (both linked into the DLL), and nothing the client does
# not use: HTTP(S) and proxies only, no other TLS or compression.
option(VEXLAT_WINDOWS_CURL "Build the libcurl DLL beside the program" ON)
# A second build of the same sources (another base address) may take the DLL
# another build made, rather than build it again.
set(VEXLAT_WINDOWS_CURL_DLL "" CACHE FILEPATH "A libcurl.dll built before, copied instead of building one")
set(vexlat_curl_dll ${PROJECT_BINARY_DIR}/libcurl.dll)
if(VEXLAT_WINDOWS_CURL AND VEXLAT_WINDOWS_CURL_DLL)
  add_custom_command(OUTPUT ${vexlat_curl_dll} DEPENDS ${VEXLAT_WINDOWS_CURL_DLL}
                     COMMAND ${CMAKE_COMMAND} -E copy ${VEXLAT_WINDOWS_CURL_DLL} ${vexlat_curl_dll})
  add_custom_target(vexlat_libcurl ALL DEPENDS ${vexlat_curl_dll})
elseif(VEXLAT_WINDOWS_CURL)
  include(ExternalProject)
  # zlib and nghttp2 as static libraries in one prefix that curl's build reads.
  set(vexlat_curl_deps ${PROJECT_BINARY_DIR}/third_party/prefix)
  set(vexlat_curl_deps_args
      -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
      -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER}
      -DCMAKE_INSTALL_PREFIX=${vexlat_curl_deps})
  # zlib's build renames a header in the tree it builds from: it builds from a
  # copy, never from the cache. Its static library alone: Debian's source lacks
  # the resource file of the DLL.
  ExternalProject_Add(vexlat_zlib
    DOWNLOAD_COMMAND ${CMAKE_COMMAND} -E copy_directory ${vexlat_zlib_source} <SOURCE_DIR>
    SOURCE_DIR ${PROJECT_BINARY_DIR}/third_party/zlib-source
    BINARY_DIR ${PROJECT_BINARY_DIR}/third_party/zlib
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target zlibstatic
    INSTALL_COMMAND ${CMAKE_COMMAND} -E make_directory ${vexlat_curl_deps}/include ${vexlat_curl_deps}/lib
      COMMAND ${CMAKE_COMMAND} -E copy <SOURCE_DIR>/zlib.h <BINARY_DIR>/zconf.h ${vexlat_curl_deps}/include
      COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/libzlibstatic.a ${vexlat_curl_deps}/lib
    BUILD_BYPRODUCTS ${vexlat_curl_deps}/lib/libzlibstatic.a
    CMAKE_ARGS ${vexlat_curl_deps_args})
  # mingw's clock_gettime is winpthreads', which the DLL would then need beside
  # it; nghttp2 falls back to GetTickCount64.
  ExternalProject_Add(vexlat_nghttp2
    SOURCE_DIR ${vexlat_nghttp2_source}
    BINARY_DIR ${PROJECT_BINARY_DIR}/third_party/nghttp2
    BUILD_BYPRODUCTS ${vexlat_curl_deps}/lib/libnghttp2.a
    CMAKE_ARGS ${vexlat_curl_deps_args}
      -DENABLE_LIB_ONLY=ON -DENABLE_STATIC_LIB=ON -DENABLE_SHARED_LIB=OFF -DENABLE_DOC=OFF
      -DENABLE_FAILMALLOC=OFF -DWITH_LIBXML2=OFF -DWITH_JEMALLOC=OFF -DHAVE_CLOCK_GETTIME=0)
  ExternalProject_Add(vexlat_libcurl
    DEPENDS vexlat_zlib vexlat_nghttp2
    SOURCE_DIR ${vexlat_curl_source}
    BINARY_DIR ${PROJECT_BINARY_DIR}/third_party/curl
    INSTALL_COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/lib/libcurl.dll ${vexlat_curl_dll}
    BUILD_BYPRODUCTS ${vexlat_curl_dll}
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
      -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER}
      # nghttp2's header declares its functions imported from a DLL unless told it is static.
      -DCMAKE_C_FLAGS=-DNGHTTP2_STATICLIB
      "-DCMAKE_SHARED_LINKER_FLAGS=-static-libgcc -Wl,--dynamicbase,--high-entropy-va,--nxcompat"
      -DBUILD_SHARED_LIBS=ON -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF
      -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_MBEDTLS=OFF -DCURL_USE_WOLFSSL=OFF
      -DCURL_USE_BEARSSL=OFF -DCURL_USE_NSS=OFF -DCURL_USE_GNUTLS=OFF
      -DHTTP_ONLY=ON -DCURL_DISABLE_LDAP=ON -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF
      -DCURL_ZLIB=ON -DZLIB_INCLUDE_DIR=${vexlat_curl_deps}/include
      -DZLIB_LIBRARY=${vexlat_curl_deps}/lib/libzlibstatic.a
      -DUSE_NGHTTP2=ON -DNGHTTP2_INCLUDE_DIR=${vexlat_curl_deps}/include
      -DNGHTTP2_LIBRARY=${vexlat_curl_deps}/lib/libnghttp2.a
      -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_LIBIDN2=OFF
      -DUSE_WIN32_IDN=OFF -DCURL_USE_LIBPSL=OFF -DENABLE_UNIX_SOCKETS=OFF
      -DCURL_CA_PATH=none -DCURL_CA_BUNDLE=none
  )
endif()
