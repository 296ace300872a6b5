#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with.
# Idempotent: installs only what is missing.
#
#   install-deps.sh            the Linux build and its tests
#   install-deps.sh --windows  the Windows cross build: mingw-w64, wine and
#                              the Debian source packages of the libraries
#                              built from source for Windows
set -euo pipefail

SUDO=(); [ "$(id -u)" -ne 0 ] && SUDO=(sudo -E)
export DEBIAN_FRONTEND=noninteractive

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    "${SUDO[@]}" apt-get update -q
    "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

install_linux() {
  install_missing \
    build-essential cmake pkg-config git \
    libgtest-dev libgmock-dev libbenchmark-dev \
    firebird-dev libfbclient2 firebird3.0-server firebird3.0-utils \
    libpugixml-dev libcurl4-openssl-dev libxlsxwriter-dev libgsf-1-dev libfreexl-dev \
    libsodium-dev libshp-dev nlohmann-json3-dev tzdata \
    python3-dbfread python3-dbf python3-xlrd python3-openpyxl python3-pyftpdlib python3-prometheus-client \
    libxml2-utils \
    libreoffice-calc-nogui libreoffice-base-drivers \
    clang libclang-rt-14-dev
}

# The source lines for "apt-get source": the same archive as the binary
# packages, as deb-src.
enable_debian_sources() {
  local list=/etc/apt/sources.list.d/ledgrix-deb-src.sources
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    "${SUDO[@]}" tee "$list" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    "${SUDO[@]}" apt-get update -q
  fi
}

install_windows() {
  # The 64-bit mingw-w64 compilers with POSIX threads (std::thread, std::mutex),
  # windres, wine to run the Windows tests, dpkg-dev to unpack source packages,
  # and GoogleTest's sources (Debian's googletest package ships them).
  install_missing \
    cmake make dpkg-dev autoconf automake libtool \
    gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev \
    wine64 googletest
  enable_debian_sources
}

case "${1:-}" in
  --windows) install_windows ;;
  "") install_linux ;;
  *) echo "usage: $0 [--windows]" >&2; exit 2 ;;
esac
