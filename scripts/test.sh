#!/usr/bin/env bash
# Installs what is missing, builds, starts the services the tests need on
# loopback, runs every test with CTest, and stops what it started.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh
started_fb=""
cleanup() { if [ -n "$started_fb" ]; then bash "$root/scripts/firebird-server.sh" stop || true; fi; }
trap cleanup EXIT
bash scripts/firebird-server.sh start && started_fb=1
cd build
ctest --output-on-failure -j2 --timeout 900 "$@"
# Short runs of the fuzz targets: a clang build of their own with ASan and UBSan.
cd "$root"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLGX_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_targets
cd build-fuzz
ctest --output-on-failure -j2 -L fuzz
