#!/usr/bin/env bash
# libcurl as a static library for the static Linux builds, from Debian's curl
# source (the one the Windows build compiles), with OpenSSL, nghttp2, zlib and
# c-ares taken from the static libraries Debian ships (the :arm64 ones through
# multiarch for aarch64). Built once per architecture and kept in the cache:
#   ${XDG_CACHE_HOME:-~/.cache}/vexlat/static-curl/<arch>-<curl version>-<options hash>
#   bash scripts/static_curl.sh x86_64|aarch64   builds it if missing, prints its folder
# Sourced, it defines vexlat_static_curl ARCH, which does the same.
# shellcheck shell=bash

# What the client uses and nothing more: HTTP(S) through proxies (Basic, Digest,
# NTLM), compressed answers, HTTP/2, DNS through c-ares (a static C library's
# name service switch cannot be relied on). No compiled-in CA bundle or folder:
# the program finds the system's at run time, wherever the distribution keeps it,
# and OpenSSL never reads the host's configuration (nor loads its providers).
vexlat_static_curl_options=(
  -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF
  -DPICKY_COMPILER=OFF
  -DCURL_USE_OPENSSL=ON -DCURL_DISABLE_OPENSSL_AUTO_LOAD_CONFIG=ON
  -DENABLE_ARES=ON -DUSE_NGHTTP2=ON -DCURL_ZLIB=ON
  -DHTTP_ONLY=ON -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON
  -DCURL_DISABLE_COOKIES=ON -DCURL_DISABLE_NETRC=ON -DCURL_DISABLE_ALTSVC=ON -DCURL_DISABLE_HSTS=ON
  -DCURL_DISABLE_DOH=ON -DCURL_DISABLE_MIME=ON -DCURL_DISABLE_PROGRESS_METER=ON
  -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF -DCURL_USE_GSSAPI=OFF -DUSE_LIBIDN2=OFF
  -DCURL_USE_LIBPSL=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DENABLE_UNIX_SOCKETS=OFF
  -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none -DCURL_CA_FALLBACK=OFF
)

# Debian's multiarch folder of an architecture.
vexlat_multiarch() {
  case "$1" in
    x86_64) echo x86_64-linux-gnu ;;
    aarch64) echo aarch64-linux-gnu ;;
    *) echo "vexlat_multiarch: unknown architecture '$1' (x86_64 or aarch64)" >&2; return 2 ;;
  esac
}

# The static libraries libcurl is linked with, in link order, for an architecture.
vexlat_static_curl_deps() {
  local lib
  lib=/usr/lib/$(vexlat_multiarch "$1") || return
  echo "$lib/libssl.a $lib/libcrypto.a $lib/libnghttp2.a $lib/libcares.a $lib/libz.a"
}

vexlat_static_curl() {
  local arch=$1 triplet source version key prefix work toolchain=() lib dep
  triplet=$(vexlat_multiarch "$arch") || return
  lib=/usr/lib/$triplet
  for dep in $(vexlat_static_curl_deps "$arch"); do
    [ -f "$dep" ] || { echo "no $dep: run bash scripts/deps.sh static" >&2; return 1; }
  done
  source="$(vexlat_source_cache)/curl"
  [ -f "$source/.vexlat-fetched" ] || { echo "no curl source in $source: run bash scripts/deps.sh static" >&2; return 1; }
  source=$(cd "$source" && pwd -P)
  version=$(cat "$source/.vexlat-fetched")
  # A new Debian revision of curl, or other options, build anew; the libraries
  # linked with it are the system's own, read at the program's link.
  key=$(printf '%s\n' "$version" "${vexlat_static_curl_options[@]}" | sha256sum | cut -c1-12)
  prefix="$(dirname "$(vexlat_source_cache)")/static-curl/$arch-${version//[:~]/_}-$key"
  if [ -f "$prefix/.vexlat-built" ]; then
    echo "$prefix"
    return 0
  fi
  if [ "$arch" != "$(uname -m)" ]; then
    toolchain=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/linux-$arch.cmake")
  fi
  echo "Building libcurl ($version) for $arch into $prefix" >&2
  work=$(mktemp -d "${TMPDIR:-/tmp}/vexlat-curl-$arch.XXXXXX")
  rm -rf "$prefix"
  # Position-independent, so that it links into a static PIE.
  if ! cmake -S "$source" -B "$work" -G Ninja "${toolchain[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_C_COMPILER_LAUNCHER="$(command -v ccache || true)" \
    "${vexlat_static_curl_options[@]}" \
    -DOPENSSL_ROOT_DIR=/usr -DOPENSSL_INCLUDE_DIR=/usr/include \
    -DOPENSSL_SSL_LIBRARY="$lib/libssl.a" -DOPENSSL_CRYPTO_LIBRARY="$lib/libcrypto.a" \
    -DNGHTTP2_INCLUDE_DIR=/usr/include -DNGHTTP2_LIBRARY="$lib/libnghttp2.a" \
    -DCARES_INCLUDE_DIR=/usr/include -DCARES_LIBRARY="$lib/libcares.a" \
    -DZLIB_INCLUDE_DIR=/usr/include -DZLIB_LIBRARY="$lib/libz.a" >"$work.log" 2>&1 ||
    ! cmake --build "$work" -j "$(nproc)" >>"$work.log" 2>&1 ||
    ! cmake --install "$work" >>"$work.log" 2>&1; then
    tail -40 "$work.log" >&2
    rm -rf "$work" "$work.log" "$prefix"
    echo "libcurl's static build for $arch failed" >&2
    return 1
  fi
  rm -rf "$work" "$work.log" "$prefix/lib/pkgconfig" "$prefix/bin" "$prefix/share"
  echo "$version" >"$prefix/.vexlat-built"
  echo "$prefix"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  cd "$(dirname "$0")/.."
  source scripts/deps.sh
  vexlat_static_curl "${1:?architecture: x86_64 or aarch64}"
fi
