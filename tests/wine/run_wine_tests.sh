#!/usr/bin/env bash
# Builds TessarineDll.dll and the C++ test client with MinGW-w64, then tests the COM server
# under Wine in a fresh 32-bit prefix: registration with regsvr32 (checked with reg query),
# a VBScript client under cscript, the C++ client, and unregistration.
#
#   tests/wine/run_wine_tests.sh            build directory: build-com
#   BUILD_DIR=/some/dir JOBS=4 tests/wine/run_wine_tests.sh
#
# Needs (Debian): cmake g++-mingw-w64-i686-win32 mingw-w64-tools libwine-dev wine wine32:i386
# python3. Prints "N passed, N failed" last and exits non-zero on any failure.
set -u

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build-com}
JOBS=${JOBS:-8}
TIMEOUT=300  # seconds for any one Wine program

passed=0
failed=0
pass() {
  passed=$((passed + 1))
  echo "PASS $*"
}
fail() {
  failed=$((failed + 1))
  echo "FAIL $*"
}
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}

# --- Build ------------------------------------------------------------------------------
mkdir -p "$BUILD"
if cmake -S "$ROOT" -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" -DTESSARINE_BUILD_COM=ON \
  -DCMAKE_BUILD_TYPE=Release >"$BUILD/wine-tests-build.log" 2>&1 &&
  cmake --build "$BUILD" -j"$JOBS" >>"$BUILD/wine-tests-build.log" 2>&1; then
  pass "build TessarineDll.dll and com_client.exe"
else
  tail -n 40 "$BUILD/wine-tests-build.log"
  fail "build TessarineDll.dll and com_client.exe (see $BUILD/wine-tests-build.log)"
  finish
fi
DLL=$BUILD/component/TessarineDll.dll
CLIENT=$BUILD/tests/wine/com_client.exe

# The DLL imports system DLLs only: the MinGW runtime is linked in.
imports=$(i686-w64-mingw32-objdump -p "$DLL" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
foreign=$(for dll in $imports; do
  case $dll in kernel32.dll | advapi32.dll | ole32.dll | oleaut32.dll | msvcrt.dll | user32.dll) ;; *) echo "$dll" ;; esac
done)
if [ -z "$foreign" ]; then pass "TessarineDll.dll imports only system DLLs ($imports)"; else fail "TessarineDll.dll imports $foreign"; fi

# The identifiers, from the one header that defines them.
guid() { sed -n "s/^#define $1 \([0-9A-Fa-f-]*\)$/{\1}/p" "$ROOT/component/TessarineGuids.h"; }
LIBID=$(guid TESSARINE_LIBID)
CLSID=$(guid TESSARINE_CLSID)
IIDS="$(guid TESSARINE_IID_V0) $(guid TESSARINE_IID_V1) $(guid TESSARINE_IID_V2) $(guid TESSARINE_IID_V3) $(guid TESSARINE_IID)"
PROGID=TessarineDll.Tessarine
MARSHALLER={00020424-0000-0000-C000-000000000046}

# --- A fresh 32-bit Wine prefix ---------------------------------------------------------
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/tessarine-wine.XXXXXX")
export WINEPREFIX WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k >/dev/null 2>&1
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
wineserver -p </dev/null >/dev/null 2>&1
if wineboot -i </dev/null >/dev/null 2>&1; then pass "wineboot -i in a fresh prefix"; else fail "wineboot -i"; finish; fi

run_wine() { timeout "$TIMEOUT" wine "$@" </dev/null 2>/dev/null | tr -d '\r'; }
wine_ok() { timeout "$TIMEOUT" wine "$@" </dev/null >/dev/null 2>&1; }
DLLW=$(winepath -w "$DLL")
CLIENTW=$(winepath -w "$CLIENT")
VBSW=$(winepath -w "$ROOT/tests/wine/client.vbs")

# Runs a test program under Wine and counts its PASS and FAIL lines; it must end with
# the line "NAME: done" (an uncaught VBScript error ends cscript silently with 0).
run_client() {
  local name=$1
  shift
  local out
  out=$(run_wine "$@")
  echo "$out" | grep -E '^(PASS|FAIL|info:) '
  passed=$((passed + $(echo "$out" | grep -c '^PASS ')))
  failed=$((failed + $(echo "$out" | grep -c '^FAIL ')))
  if echo "$out" | grep -qx "$name: done"; then pass "$name ran to its end"; else fail "$name did not run to its end"; fi
}

# All values under the registration's keys as lines KEY|NAME|VALUE.
registry_dump() {
  local key
  for key in "HKCR\\$PROGID" "HKCR\\CLSID\\$CLSID" "HKCR\\TypeLib\\$LIBID" $(for iid in $IIDS; do echo "HKCR\\Interface\\$iid"; done); do
    run_wine reg query "$key" /s
  done | awk '
    /^HKEY_/ { key = $0; next }
    / REG_/ { line = $0; sub(/^ +/, "", line); n = index(line, "    REG_"); name = substr(line, 1, n - 1)
              rest = substr(line, n + 4); m = index(rest, "    "); value = m ? substr(rest, m + 4) : ""
              print key "|" name "|" value }'
}
expect_value() {
  if echo "$dump" | grep -qixF "$1|$2|$3"; then pass "registry $1 $2 = $3"; else fail "registry $1 $2 is not $3"; fi
}

# --- Registration -----------------------------------------------------------------------
if wine_ok regsvr32 /s "$DLLW"; then pass "regsvr32 /s registers the DLL"; else fail "regsvr32 /s"; fi
dump=$(registry_dump)
C=HKEY_CLASSES_ROOT
expect_value "$C\\$PROGID\\Clsid" "(Default)" "$CLSID"
expect_value "$C\\CLSID\\$CLSID\\InprocServer32" "(Default)" "$DLLW"
expect_value "$C\\CLSID\\$CLSID\\InprocServer32" "ThreadingModel" "Apartment"
expect_value "$C\\CLSID\\$CLSID\\ProgID" "(Default)" "$PROGID"
expect_value "$C\\TypeLib\\$LIBID\\2.4\\0\\win32" "(Default)" "$DLLW"
expect_value "$C\\TypeLib\\$LIBID\\2.4\\HELPDIR" "(Default)" ""
for iid in $IIDS; do
  expect_value "$C\\Interface\\$iid\\ProxyStubClsid32" "(Default)" "$MARSHALLER"
  expect_value "$C\\Interface\\$iid\\TypeLib" "(Default)" "$LIBID"
  expect_value "$C\\Interface\\$iid\\TypeLib" "Version" "2.4"
done

# --- Clients ----------------------------------------------------------------------------
run_client vbscript cscript //nologo "$VBSW" registered
run_client com_client "$CLIENTW" "$DLLW" registered

# --- Unregistration ---------------------------------------------------------------------
if wine_ok regsvr32 /u /s "$DLLW"; then pass "regsvr32 /u /s unregisters the DLL"; else fail "regsvr32 /u /s"; fi
left=$(registry_dump)
if [ -z "$left" ]; then pass "no registry value of the registration is left"; else fail "left in the registry: $left"; fi
for key in "HKCR\\$PROGID" "HKCR\\CLSID\\$CLSID" "HKCR\\TypeLib\\$LIBID" $(for iid in $IIDS; do echo "HKCR\\Interface\\$iid"; done); do
  if wine_ok reg query "$key"; then fail "key $key is still there"; else pass "key $key is gone"; fi
done
run_client vbscript cscript //nologo "$VBSW" unregistered
run_client com_client "$CLIENTW" "$DLLW" unregistered
if wine_ok regsvr32 /u /s "$DLLW"; then pass "unregistering again succeeds"; else fail "unregistering again"; fi

finish
