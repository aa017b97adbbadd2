# Builds for 64-bit ARM Linux with Debian's cross compilers, against the :arm64
# libraries that multiarch installs beside the machine's own:
#   cmake -S . -B build/static-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/linux-aarch64.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# pkg-config reads the arm64 libraries' files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

# Programs built here run under qemu-user when a build step or a test runs them.
find_program(VEXLAT_QEMU_AARCH64 qemu-aarch64-static)
if(VEXLAT_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VEXLAT_QEMU_AARCH64})
endif()
