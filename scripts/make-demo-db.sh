#!/usr/bin/env bash
# Creates a demo host database (scale 1: a chain of 12 departments with March 2024 of
# documents and goods reports, plus the fixture departments 900 and 901) at PATH,
# building the generator first when it is missing.
#   scripts/make-demo-db.sh PATH [SCALE] [SEED]
set -euo pipefail
db=${1:?usage: make-demo-db.sh PATH [SCALE] [SEED]}
cd "$(dirname "$0")/.."
if [ ! -x build/hostdb-gen ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build --target hostdb-gen -j"$(nproc)"
fi
mkdir -p "$(dirname "$db")"
./build/hostdb-gen --db "$db" --scale "${2:-1}" --seed "${3:-1}"
