#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# (in build-fuzz) and runs each for a bounded time from its committed seed corpus
# (fuzz/corpus/TARGET; new inputs go to build-fuzz/runs, the seeds stay as they are).
# Fails on any crash, sanitizer report, leak, time-out or mismatch with the model.
#   bash tools/run_fuzz.sh     FUZZ_SECONDS per target (default 20), FUZZ_JOBS at once (default 4)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-20}"
parallel="${FUZZ_JOBS:-4}"
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSARINE_SANITIZE=fuzzer-no-link,address,undefined -DTESSARINE_BUILD_FUZZERS=ON \
  -DTESSARINE_BUILD_TESTS=OFF -DTESSARINE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz -j "$jobs"

targets=(fuzz_HexTextToBytes)
for method in 936 932 949 950 1256 1255 1250 1251 1253 1254 1257 1258 874; do
  targets+=("fuzz_ToString$method")
done

runs=build-fuzz/runs
rm -rf "$runs"
mkdir -p "$runs"

run_target() {
  local target=$1 work="$runs/$1"
  mkdir -p "$work/corpus" "$work/artifacts"
  if "build-fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 -entropic_scale_per_exec_time=1 \
      -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "fuzz/corpus/$target" \
      >"$work/log" 2>&1; then
    echo "$target: ok, $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/log" | grep -o '[0-9]*$') runs"
    touch "$work/passed"
  else
    echo "$target: FAILED (log $work/log, input in $work/artifacts)"
    grep -E -A12 'MISMATCH|ERROR: |runtime error|deadly signal' "$work/log" | head -40
  fi
}
export -f run_target
export runs seconds

echo "== fuzzing ${#targets[@]} targets, ${seconds} s each, $parallel at a time"
printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_target {}' || true
passed=$(find "$runs" -name passed | wc -l)
failed=$(( ${#targets[@]} - passed ))
echo "fuzzing: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
