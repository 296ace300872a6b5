#!/usr/bin/env bash
# Installs what is missing, builds, starts the services the tests need on
# loopback, runs every test with CTest, and stops what it started.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
started_fb=""
cleanup() { [ -n "$started_fb" ] && bash scripts/firebird-server.sh stop || true; }
trap cleanup EXIT
if [ -f scripts/firebird-server.sh ]; then
  bash scripts/firebird-server.sh start && started_fb=1
fi
cd build
ctest --output-on-failure -j2 --timeout 900 "$@"
