# Builds for 64-bit Windows with Debian's mingw-w64 cross compilers:
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The -posix variants: the win32 thread model has no std::mutex or std::thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(vexlat_mingw_triplet x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${vexlat_mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${vexlat_mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${vexlat_mingw_triplet}-windres)

# Libraries and headers come from the mingw sysroot only; programs (python3,
# wine) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${vexlat_mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test binaries run under wine when ctest runs them.
find_program(VEXLAT_WINE NAMES wine wine64)
if(VEXLAT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VEXLAT_WINE})
endif()
