#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) in build-fuzz/ and runs
# them one after another, each for a given time or number of runs.
#
#   scripts/fuzz.sh [-t SECONDS | -r RUNS | -m] [-n NICE] [TARGET...]
#
# TARGET is a name of fuzz/<name>_fuzz.cpp (expr, pattern, ini, switches,
# numbers, ftp_listing, dbf); without one every target runs. Defaults: 60
# seconds each, nice 10. New inputs the fuzzer keeps go to
# build-fuzz/fuzz-work/<name>/ (outside git; the seeds in fuzz/corpus/ stay as
# they are); a crash, leak or hang is saved as build-fuzz/fuzz-work/<name>-crash-*
# and makes the script fail. At the end: executions, executions per second,
# seconds and corpus size per target.
#
# -m runs nothing: it merges each target's work folder into
# fuzz/corpus/<name>/grown/, keeping only the inputs that add coverage to the
# seeds already there, so that a later clone starts where a long run stopped.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

seconds=60 runs="" nice_level=10 merge=""
while getopts "t:r:n:mh" opt; do
  case "$opt" in
    t) seconds="$OPTARG" ;;
    r) runs="$OPTARG" ;;
    n) nice_level="$OPTARG" ;;
    m) merge=1 ;;
    *) sed -n '2,17p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

bash scripts/install-deps.sh
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLGX_FUZZ=ON >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/*_fuzz.cpp; do n="$(basename "$f" _fuzz.cpp)"; targets+=("$n"); done
fi
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/%/_fuzz}"

# The targets that read files write them under TMPDIR: memory, not the disk.
[ -d /dev/shm ] && export TMPDIR=/dev/shm
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

# The options of every execution, and the seed folders of a target.
options=(-timeout=30 -rss_limit_mb=2048 -max_len=8192)
seed_dirs() {
  echo "fuzz/corpus/$1"
  [ "$1" = pattern ] && echo demo/patterns
  return 0
}

if [ -n "$merge" ]; then
  for name in "${targets[@]}"; do
    work="$build/fuzz-work/$name"
    [ -d "$work" ] || { echo "$name: no work folder $work"; continue; }
    # libFuzzer merges into its first folder: start it with every seed and
    # keep the files the merge added. It reads a copy of the work folder,
    # where a fuzzer still running replaces inputs by shorter ones.
    merged="$(mktemp -d)" snapshot="$(mktemp -d)"
    mapfile -t seeds < <(seed_dirs "$name")
    find "${seeds[@]}" -type f -exec cp -t "$merged" {} +
    cp -r "$work/." "$snapshot/"
    ls "$merged" >"$snapshot.seeds"
    nice -n "$nice_level" "$build/fuzz/${name}_fuzz" -merge=1 "${options[@]}" \
      "$merged" "$snapshot" >"$build/fuzz-work/$name-merge.log" 2>&1
    mkdir -p "fuzz/corpus/$name/grown"
    mapfile -t added < <(ls "$merged" | comm -13 "$snapshot.seeds" -)
    for b in "${added[@]}"; do cp "$merged/$b" "fuzz/corpus/$name/grown/"; done
    echo "$name: $(wc -l <"$snapshot.seeds") seeds, ${#added[@]} inputs added to fuzz/corpus/$name/grown/"
    rm -rf "$merged" "$snapshot" "$snapshot.seeds"
  done
  exit 0
fi
limit=(-max_total_time="$seconds")
[ -n "$runs" ] && limit=(-runs="$runs")

summary=() failed=0
for name in "${targets[@]}"; do
  work="$build/fuzz-work/$name"
  mkdir -p "$work"
  mapfile -t seeds < <(seed_dirs "$name")
  dict=()
  [ -f "fuzz/$name.dict" ] && dict=(-dict="fuzz/$name.dict")
  log="$build/fuzz-work/$name.log"
  echo "== $name ($([ -n "$runs" ] && echo "$runs runs" || echo "$seconds s")), log $log"
  status=0
  nice -n "$nice_level" "$build/fuzz/${name}_fuzz" "${limit[@]}" "${options[@]}" \
    -print_final_stats=1 "${dict[@]}" -artifact_prefix="$work-crash-" "$work" "${seeds[@]}" >"$log" 2>&1 || status=$?
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
  secs="$(awk -v e="${execs:-0}" -v r="${rate:-0}" 'BEGIN { if (r > 0) printf "%.0f", e / r; else print "-" }')"
  corpus="$(grep -o 'corp: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)"
  result=ok
  if [ "$status" -ne 0 ]; then
    result="FAILED (exit $status)"; failed=1
    grep -E "ERROR|SUMMARY|property failed|Test unit written" "$log" | head -5 || true
  fi
  summary+=("$(printf '%-12s %12s %9s %7s %7s  %s' "$name" "${execs:--}" "${rate:--}" "$secs" "${corpus:--}" "$result")")
done

printf '\n%-12s %12s %9s %7s %7s  %s\n' target execs exec/s seconds corpus result
printf '%s\n' "${summary[@]}"
exit "$failed"
