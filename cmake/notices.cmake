# The licence notices of the third-party code built into the program, for the
# release archives, the Windows zip and the Debian package:
# build/<dir>/notices/<name>.txt, and VEXLAT_NOTICES, the list of those files.
#
# A notice missing on this machine (a build elsewhere than on Debian) is left
# out with a warning: the release check (scripts/check_release.sh) fails on it.
#
# Every build links utf8proc, nlohmann/json (headers) and a C++ runtime in; the
# static Linux build adds the C library, libcurl and what libcurl is built with.
if(WIN32)
  # curl, zlib, nghttp2 and utf8proc from their sources, nlohmann/json and the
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
elseif(APPLE AND NOT CMAKE_CROSSCOMPILING)
  # A build on a Mac: no release is made there.
  set(vexlat_notices)
elseif(APPLE)
  # zig's libc++ and libc++abi (LLVM's), and its compiler-rt, linked statically.
  set(vexlat_notices
      "utf8proc.txt=${vexlat_utf8proc_source}/LICENSE.md"
      "nlohmann-json.txt=/usr/share/doc/nlohmann-json3-dev/copyright"
      "llvm-libcxx.txt=${VEXLAT_ZIG}/lib/libcxx/LICENSE.TXT"
      "zig-compiler-rt.txt=${VEXLAT_ZIG}/LICENSE")
else()
  set(vexlat_notices
      "utf8proc.txt=/usr/share/doc/libutf8proc2/copyright"
      "nlohmann-json.txt=/usr/share/doc/nlohmann-json3-dev/copyright"
      "gcc-runtime.txt=/usr/share/doc/gcc-12-base/copyright")
endif()
if(VEXLAT_STATIC)
  list(APPEND vexlat_notices
       "glibc.txt=${PROJECT_BINARY_DIR}/notices-source/glibc.txt"
       "openssl.txt=/usr/share/doc/libssl3/copyright"
       "curl.txt=${vexlat_curl_source}/COPYING"
       "nghttp2.txt=/usr/share/doc/libnghttp2-14/copyright"
       "c-ares.txt=/usr/share/doc/libc-ares2/copyright"
       "zlib.txt=/usr/share/doc/zlib1g/copyright")
  # glibc is under the LGPL: the notice says which release is linked in, where
  # its source is, and how to relink the program with another.
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(vexlat_deb_arch arm64)
  else()
    set(vexlat_deb_arch amd64)
  endif()
  execute_process(COMMAND dpkg-query -W -f=\${Version} libc6:${vexlat_deb_arch}
                  OUTPUT_VARIABLE vexlat_glibc_version RESULT_VARIABLE failed)
  if(failed OR NOT vexlat_glibc_version)
    message(FATAL_ERROR "dpkg-query knows no libc6:${vexlat_deb_arch}, whose C library the static build links")
  endif()
  file(READ /usr/share/doc/libc6/copyright vexlat_glibc_copyright)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/notices-source)
  file(WRITE ${PROJECT_BINARY_DIR}/notices-source/glibc.txt
"This program contains the GNU C Library (glibc), linked statically: Debian 12's
libc6 ${vexlat_glibc_version} (${vexlat_deb_arch}). glibc is free software under the GNU Lesser General
Public License, version 2.1 or later (its terms and copyright follow).

Its complete source is Debian's source package glibc, version ${vexlat_glibc_version}: on Debian 12,
`apt-get source glibc=${vexlat_glibc_version}`, and in Debian's snapshot archive of past releases.

vexlat's own complete source is available under its licence (LICENSE), so the
program can be relinked with a modified glibc: build it with
`cmake -DVEXLAT_STATIC=ON` as its docs/DEVELOPING.md describes.

--- Debian's copyright file of libc6 ---

${vexlat_glibc_copyright}")
endif()

set(VEXLAT_NOTICES)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/notices)
foreach(notice ${vexlat_notices})
  string(REPLACE "=" ";" notice "${notice}")
  list(GET notice 0 name)
  list(GET notice 1 source)
  if(NOT EXISTS ${source})
    message(WARNING "No licence notice at ${source} (for ${name}): left out")
    continue()
  endif()
  file(COPY_FILE ${source} ${PROJECT_BINARY_DIR}/notices/${name} ONLY_IF_DIFFERENT)
  list(APPEND VEXLAT_NOTICES ${PROJECT_BINARY_DIR}/notices/${name})
endforeach()
