#!/usr/bin/env bash
# Every release artifact, from this tree, into one folder (default dist/):
#   vexlat-<version>-linux-x86_64.tar.gz    static, for any Linux (x86_64)
#   vexlat-<version>-linux-aarch64.tar.gz   static, for any Linux (aarch64)
#   vexlat-<version>-macos-x86_64.tar.gz    macOS 13 and later, Intel
#   vexlat-<version>-macos-arm64.tar.gz     macOS 13 and later, Apple silicon
#   vexlat-<version>-windows-x86_64.zip     Windows (64-bit)
#   vexlat_<version>-1_amd64.deb            Debian 12, Ubuntu 22.04 and later (libcurl from the system)
#   vexlat_<version>-1_arm64.deb            the static aarch64 program, packaged
#   SHA256SUMS
# each with the manual page, vexlat's licence and the notices of the code built in.
#   bash scripts/release.sh [folder]
# Each artifact comes from a build folder of its own (build/release, build/release-static-<arch>,
# build/macos-<arch>, build/windows); one that a lane built already is only brought up to date.
# scripts/check_release.sh checks the result.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
source scripts/static_curl.sh
source scripts/zig.sh
source scripts/windows_lane.sh

out=${1:-dist}
version=$(sed -n 's/^project(vexlat VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
jobs=$(nproc)
# The archives' files carry the time of the commit they are made from, and no
# owner: the same tree gives the same archives.
stamp=$(git log -1 --format=%ct 2>/dev/null || echo 0)
# The builds share their objects through ccache (the same sources with the same
# flags, in other folders): paths below the clone are hashed as relative ones.
export CCACHE_BASEDIR="$PWD"
launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

vexlat_ensure_packages release
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)

# A Release build of the program alone in a folder of its own.
build() {
  local dir=$1
  shift
  echo "-- build: $dir"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLAT_WERROR=ON -DVEXLAT_TESTS=OFF \
    "${launcher[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" --target vexlat
}

# An archive's folder: the program, its manual page, the licence, a README for
# the system and the third-party notices of the build.
archive() {
  local dir=$1 name=$2 system=$3 notes=$4 strip_tool=$5 stage
  stage="$out/.stage/$name"
  mkdir -p "$stage/third-party"
  cp "$dir/vexlat" "$stage/vexlat"
  [ -z "$strip_tool" ] || "$strip_tool" "$stage/vexlat"
  cp "$dir/docs/vexlat.1" LICENSE "$stage/"
  cp "$dir"/notices/*.txt "$stage/third-party/"
  sed -e "s|@VERSION@|$version|" -e "s|@SYSTEM@|$system|" packaging/archive/README.txt.in |
    awk -v notes="$notes" '$0 == "@NOTES@" { print notes; next } { print }' >"$stage/README.txt"
  tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$stamp" -C "$out/.stage" -cf - "$name" |
    gzip -9n >"$out/$name.tar.gz"
  echo " $name.tar.gz"
}

linux_notes="This vexlat is one static program: it needs no library of the system and
runs on any Linux of its architecture. It finds the system's CAs where Debian,
Ubuntu, RHEL, Fedora, SUSE and Alpine keep them (/etc/ssl/certs/ca-certificates.crt,
/etc/pki/tls/certs/ca-bundle.crt, /etc/ssl/ca-bundle.pem, /etc/ssl/cert.pem, the
folder /etc/ssl/certs) and looks host names up itself, in /etc/hosts and then
with the name servers of /etc/resolv.conf."
macos_notes="For macOS 13 (Ventura) or later: vexlat loads the system's libcurl
(libcurl.4.dylib) when it first needs it. This build is made on Linux and has not
yet been tested on a Mac. It is signed ad hoc, not notarised: if macOS will not
open it because it was downloaded, run: xattr -d com.apple.quarantine vexlat"

# Static Linux programs (and the arm64 Debian package of the aarch64 one).
for arch in x86_64 aarch64; do
  dir=build/release-static-$arch
  toolchain=()
  [ "$arch" = "$(uname -m)" ] || toolchain=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/linux-$arch.cmake")
  build "$dir" "${toolchain[@]}" -DVEXLAT_STATIC=ON -DVEXLAT_STATIC_CURL="$(vexlat_static_curl "$arch")"
  cmake --build "$dir" --target vexlat_debian_docs >/dev/null
  archive "$dir" "vexlat-$version-linux-$arch" "Linux ($arch)" "$linux_notes" "$arch-linux-gnu-strip"
done
(cd build/release-static-aarch64 && cpack -G DEB -B "$out/.cpack-arm64" >/dev/null)
mv "$out/.cpack-arm64/vexlat_${version}-1_arm64.deb" "$out/"
echo " vexlat_${version}-1_arm64.deb"

# macOS, built with zig; linked with its code signature last, so never stripped afterwards.
vexlat_zig >/dev/null
for arch in x86_64 arm64; do
  dir=build/macos-$arch
  build "$dir" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/macos.cmake" -DVEXLAT_MACOS_ARCH="$arch" -Wno-dev
  archive "$dir" "vexlat-$version-macos-$arch" "macOS ($arch)" "$macos_notes" ""
done

# The Debian package for amd64: the program that loads the system's libcurl.
build build/release
cmake --build build/release --target vexlat_debian_docs >/dev/null
(cd build/release && cpack -G DEB -B "$out/.cpack-amd64" >/dev/null)
mv "$out/.cpack-amd64/vexlat_${version}-1_amd64.deb" "$out/"
echo " vexlat_${version}-1_amd64.deb"

# The Windows zip, from the Windows lane's build folder (built here if it is not).
windows_prepare
echo "-- build: build/windows"
cmake -S . -B build/windows -G Ninja -DVEXLAT_WERROR=ON "${windows_configure[@]}" >/dev/null
cmake --build build/windows -j "$jobs"
(cd build/windows && cpack -G ZIP -B "$out/.cpack-windows" >/dev/null)
mv "$out/.cpack-windows/vexlat-$version-windows-x86_64.zip" "$out/"
echo " vexlat-$version-windows-x86_64.zip"

rm -rf "$out/.stage" "$out"/.cpack-*
(cd "$out" && sha256sum vexlat-* vexlat_* >SHA256SUMS)
echo "-- release $version in $out:"
(cd "$out" && ls -l vexlat-* vexlat_* SHA256SUMS | awk '{printf "   %10d  %s\n", $5, $NF}')
