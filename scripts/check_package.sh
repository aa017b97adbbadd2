#!/usr/bin/env bash
# Checks a Release build as users receive it: the manual page, the Debian
# package (lintian, then unpacked into a temporary folder and run) and
# `cmake --install` into a temporary prefix. Installs nothing on the machine.
#   bash scripts/check_package.sh [build folder, default build/release]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "no project version in $build/CMakeCache.txt" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "package check: $*" >&2; exit 1; }

echo "-- manual page"
# groff reports warnings on standard error but still exits 0.
warnings=$(groff -man -ww -z "$build/docs/vexlat.1" 2>&1)
[ -z "$warnings" ] || fail "groff warns about the manual page:"$'\n'"$warnings"

echo "-- Debian package"
(cd "$build" && cpack -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb="$work/cpack/vexlat_${version}-1_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb") among: $(ls "$work/cpack")"
dpkg-deb -f "$deb" Package Version Section Depends | sed 's/^/   /'
# The curl library is loaded at run time, out of dpkg-shlibdeps's sight. Its floor
# is the newest release in the table of the libcurl names the client passes to
# every libcurl (rows without a used_from release), or the oldest system's libcurl
# (cmake/libcurl_floor.cmake) when that is newer.
used=$(awk -F, '/^[A-Za-z_]+,[0-9.]+,/ && $4 == "" {print $2}' internal/core/network/libcurl_floor.csv)
oldest=$(sed -n 's/^set(VEXLAT_OLDEST_SYSTEM_LIBCURL \([0-9.]*\))$/\1/p' cmake/libcurl_floor.cmake)
[ -n "$used" ] && [ -n "$oldest" ] || fail "no libcurl floor in the table or cmake/libcurl_floor.cmake"
floor=$(printf '%s\n' $used "$oldest" | sort -V | tail -1)
dpkg-deb -f "$deb" Depends | grep -qF "libcurl4 (>= $floor)" || fail "Depends lacks libcurl4 (>= $floor)"
# Warnings we keep are explained in packaging/debian/lintian-overrides.
lintian --fail-on error,warning "$deb" || fail "lintian"
dpkg-deb -x "$deb" "$work/root"
file -b "$work/root/usr/bin/vexlat" | grep -q ', stripped' || fail "the packaged binary is not stripped"
# The oldest system the package is for (Ubuntu 22.04, as for the libcurl floor)
# has glibc 2.35: no symbol of a newer glibc may be referenced.
oldest_glibc=2.35
newest_glibc=$(objdump -T "$work/root/usr/bin/vexlat" | grep -o 'GLIBC_[0-9][0-9.]*' | sed 's/^GLIBC_//' | sort -Vu | tail -1)
[ -n "$newest_glibc" ] || fail "objdump -T found no glibc symbol version in the packaged binary"
[ "$(printf '%s\n' "$newest_glibc" "$oldest_glibc" | sort -V | tail -1)" = "$oldest_glibc" ] ||
  fail "the packaged binary needs glibc $newest_glibc, newer than $oldest_glibc: $(objdump -T "$work/root/usr/bin/vexlat" | grep -F "GLIBC_$newest_glibc" | awk '{print $NF}' | tr '\n' ' ')"
echo "   newest glibc symbol version: $newest_glibc (at most $oldest_glibc)"
# The dynamic loader maps nothing but the C library at start: utf8proc and the
# C++ runtime are linked in, the maths library is not used, libcurl is opened later.
needed=$(objdump -p "$work/root/usr/bin/vexlat" | awk '$1 == "NEEDED" {print $2}' | grep -v '^ld-linux' | sort | tr '\n' ' ')
[ "$needed" = "libc.so.6 " ] || fail "the packaged binary needs shared libraries beyond libc: $needed"
dpkg-deb -f "$deb" Depends | grep -q libutf8proc && fail "Depends names libutf8proc, which is linked in"
# README's paragraph on the package (after its deb-depends marker) gives the
# control file's Depends, as it is, after "depends on".
said=$(awk '/<!-- deb-depends:/ {on = 1; next} on && /^$/ {exit} on' README.md | tr '\n' ' ' |
  sed -n 's/.*depends on `\([^`]*\)`.*/\1/p')
depends=$(dpkg-deb -f "$deb" Depends)
[ -n "$said" ] || fail "README.md has no deb-depends paragraph saying what the package depends on"
[ "$said" = "$depends" ] || fail "README.md says the package depends on '$said', its control file on '$depends'"
echo "   Depends, as README.md says: $depends"
echo "   shared libraries needed: $needed"
got=$("$work/root/usr/bin/vexlat" -version) || fail "the unpacked vexlat -version failed"
[ "$got" = "$version" ] || fail "the unpacked vexlat -version printed '$got', not '$version'"
echo "   unpacked vexlat -version: $got"

echo "-- cmake --install"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
installed=$(cd "$work/prefix" && find . -type f | sort | tr '\n' ' ')
[ "$installed" = "./bin/vexlat ./share/man/man1/vexlat.1 " ] || fail "installed files: $installed"
got=$("$work/prefix/bin/vexlat" -version) || fail "the installed vexlat -version failed"
[ "$got" = "$version" ] || fail "the installed vexlat -version printed '$got', not '$version'"
page="$work/prefix/share/man/man1/vexlat.1"
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$work/page.txt") || fail "man -l failed: $warnings"
[ -z "$warnings" ] || fail "man warns about the installed page:"$'\n'"$warnings"
grep -q '^NAME' "$work/page.txt" || fail "man -l rendered no NAME section"
echo "   installed: $installed"
