# Builds for macOS on Linux with zig's clang and libc++ (scripts/zig.sh installs
# zig and its compiler wrappers into the cache):
#   cmake -S . -B build/macos-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/macos.cmake -DVEXLAT_MACOS_ARCH=arm64
# VEXLAT_MACOS_ARCH is arm64 or x86_64; the programs are for the macOS release
# the wrappers target (scripts/zig.sh), and load the system's libcurl.4.dylib.
set(CMAKE_SYSTEM_NAME Darwin)
# The try_compile projects CMake runs read the same settings.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VEXLAT_MACOS_ARCH VEXLAT_ZIG)
if(NOT VEXLAT_MACOS_ARCH MATCHES "^(arm64|x86_64)$")
  message(FATAL_ERROR "VEXLAT_MACOS_ARCH must be arm64 or x86_64, not '${VEXLAT_MACOS_ARCH}'")
endif()
set(CMAKE_SYSTEM_PROCESSOR ${VEXLAT_MACOS_ARCH})
if(NOT VEXLAT_ZIG)
  if(DEFINED ENV{XDG_CACHE_HOME})
    set(VEXLAT_ZIG "$ENV{XDG_CACHE_HOME}/vexlat/zig/0.11.0")
  else()
    set(VEXLAT_ZIG "$ENV{HOME}/.cache/vexlat/zig/0.11.0")
  endif()
endif()
if(NOT EXISTS "${VEXLAT_ZIG}/.vexlat-installed")
  message(FATAL_ERROR "No zig in ${VEXLAT_ZIG}: run bash scripts/zig.sh")
endif()
if(VEXLAT_MACOS_ARCH STREQUAL "arm64")
  set(vexlat_zig_arch aarch64)
else()
  set(vexlat_zig_arch x86_64)
endif()
set(CMAKE_C_COMPILER ${VEXLAT_ZIG}/wrappers/${vexlat_zig_arch}-macos-cc)
set(CMAKE_CXX_COMPILER ${VEXLAT_ZIG}/wrappers/${vexlat_zig_arch}-macos-c++)
set(CMAKE_AR ${VEXLAT_ZIG}/wrappers/ar CACHE FILEPATH "zig's archiver")
set(CMAKE_RANLIB ${VEXLAT_ZIG}/wrappers/ranlib CACHE FILEPATH "zig's ranlib")

# Nothing of this machine's libraries: the build takes its own from sources.
set(CMAKE_FIND_ROOT_PATH ${VEXLAT_ZIG})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
