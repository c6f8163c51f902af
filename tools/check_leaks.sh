#!/usr/bin/env bash
# Runs the unit tests and the command-line tool under valgrind's leak checker (build in
# build-valgrind, no sanitizers). Fails on any leak (definite, indirect or possible) or
# memory error, error paths included: failed conversions (subscript, overflow, over-long
# texts), a result that cannot be allocated, bad usage, invalid UTF-8 on standard input.
#   bash tools/check_leaks.sh
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
cmake -S . -B build-valgrind -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARINE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-valgrind -j "$jobs" --target tessarine_tests tessarine

logs=build-valgrind/leak-logs
rm -rf "$logs"
mkdir -p "$logs"
valgrind_error=99
vg=(valgrind -q --leak-check=full --show-leak-kinds=definite,indirect,possible
    --errors-for-leak-kinds=definite,indirect,possible --error-exitcode=$valgrind_error)
passed=0
failed=0

# check NAME EXPECTED-EXIT-CODE COMMAND... (standard input from the caller)
check() {
  local name=$1 expected=$2 status=0
  shift 2
  "${vg[@]}" --log-file="$logs/$name.valgrind" "$@" >"$logs/$name.out" 2>"$logs/$name.err" || status=$?
  if [ "$status" -eq "$expected" ] && [ ! -s "$logs/$name.valgrind" ]; then
    passed=$((passed + 1))
    echo "$name: no leak, no error"
  else
    failed=$((failed + 1))
    echo "$name: FAILED (exit $status, expected $expected)"
    cat "$logs/$name.valgrind"
    tail -20 "$logs/$name.err"
  fi
}

echo "== unit tests under valgrind"
# One round of the thread stress test is enough here; ThreadSanitizer runs it longer.
TESSARINE_STRESS_ROUNDS=1 check unit-tests 0 build-valgrind/tests/tessarine_tests </dev/null

echo "== command-line tool under valgrind"
cli=build-valgrind/tessarine
longest=$(printf '0x41%.0s' $(seq 8191))
check cli-gbk 0 "$cli" 936 0x410xD60xD00xFF </dev/null
check cli-subscript 1 "$cli" 1253 0x410xFF </dev/null
check cli-longest 0 "$cli" 1251 "${longest}0x" </dev/null
check cli-overflow 1 "$cli" 1251 "${longest}0x4" </dev/null
check cli-unknown-code-page 2 "$cli" 999 0x41 </dev/null
check cli-missing-argument 2 "$cli" </dev/null
check cli-lines 1 "$cli" 932 < <(printf '0x820xA0\n0x820x3F\r\n%s0x4\n\n0x41\n' "$longest")
check cli-invalid-utf8 2 "$cli" 949 < <(printf '0x41\n\xff\xfe\n0x42\n')

echo "leak check: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
