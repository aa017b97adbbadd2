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
# The curl library is loaded at run time, out of dpkg-shlibdeps's sight.
# Its floor is the newest release in the table of the libcurl names the client uses.
floor=$(grep -E '^[A-Za-z_]+,[0-9.]+,' internal/core/network/libcurl_floor.csv | cut -d, -f2 | sort -V | tail -1)
dpkg-deb -f "$deb" Depends | grep -qF "libcurl4 (>= $floor)" || fail "Depends lacks libcurl4 (>= $floor)"
# Warnings we keep are explained in packaging/debian/lintian-overrides.
lintian --fail-on error,warning "$deb" || fail "lintian"
dpkg-deb -x "$deb" "$work/root"
file -b "$work/root/usr/bin/vexlat" | grep -q ', stripped' || fail "the packaged binary is not stripped"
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
