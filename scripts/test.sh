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
