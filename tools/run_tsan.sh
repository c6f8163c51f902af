#!/usr/bin/env bash
# Builds the unit tests with ThreadSanitizer (in build-tsan) and runs the thread stress
# test: 16 threads calling all thirteen methods at once. Fails on any data race report or
# any answer that differs from the single-threaded one.
#   bash tools/run_tsan.sh            (TESSARINE_STRESS_ROUNDS=N to change the rounds)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARINE_SANITIZE=thread \
  -DTESSARINE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target tessarine_tests

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
export TESSARINE_STRESS_ROUNDS="${TESSARINE_STRESS_ROUNDS:-50}"
echo "== thread stress test under ThreadSanitizer, $TESSARINE_STRESS_ROUNDS rounds"
build-tsan/tests/tessarine_tests --gtest_filter='ThreadStress.*'
