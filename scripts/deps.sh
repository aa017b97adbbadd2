# Sourced by the scripts: installs the Debian packages the build and the tests need.
# shellcheck shell=bash

vexlat_packages=(
  cmake ninja-build g++ pkg-config
  libcurl4-openssl-dev nlohmann-json3-dev libutf8proc-dev libgtest-dev libfmt-dev
  clang-16 libclang-rt-16-dev
  python3 python3-pytest python3-pexpect python3-pyte
  openssl curl nginx-light devscripts
)

vexlat_ensure_packages() {
  local missing=()
  local p
  for p in "${vexlat_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    return 1
  fi
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
