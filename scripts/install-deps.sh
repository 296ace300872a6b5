#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with.
# Idempotent: installs only what is missing.
set -euo pipefail
PKGS=(
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  firebird-dev libfbclient2 firebird3.0-server firebird3.0-utils
  libpugixml-dev libcurl4-openssl-dev libxlsxwriter-dev libgsf-1-dev libfreexl-dev
  libsodium-dev libshp-dev
  python3-dbfread python3-dbf python3-xlrd python3-openpyxl python3-pyftpdlib
  libreoffice-calc-nogui libreoffice-base-drivers
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=(); [ "$(id -u)" -ne 0 ] && SUDO=(sudo -E)
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get update -q
  "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
