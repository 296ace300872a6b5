#!/usr/bin/env bash
# Installs what is missing, builds the program and shows a run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
./build/Ledgrix /? </dev/null
