#!/usr/bin/env bash
# The Windows builds: x86-64 built and tested under Wine's 64-bit loader, i686 compiled and linked
# only (this machine cannot run 32-bit code, and Wine's 64-bit loader refuses a PE32 file).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends \
  wine64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix

WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

cmake -S . -B build-win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DMIXCALC_TESTS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build-win64

# A headless prefix of its own: no Mono or Gecko installers, no crash debugger, no display.
export WINEPREFIX="$PWD/build-win64/.wine" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset DISPLAY WAYLAND_DISPLAY
"$WINE" wineboot -i >/dev/null 2>&1 </dev/null
"$WINESERVER" -w
# One server for the whole test run, warmed up once: Wine's background services start with the
# first program and would otherwise hold every test's output pipe open until the server exits.
"$WINESERVER" -p
trap '"$WINESERVER" -k || true' EXIT
"$WINE" cmd /c exit 0 >/dev/null 2>&1 </dev/null
ctest --test-dir build-win64 --output-on-failure

cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
  -DCMAKE_BUILD_TYPE=Release -DMIXCALC_TESTS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build-win32
