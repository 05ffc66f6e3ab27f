#!/usr/bin/env bash
# The Windows builds, both tested under Wine: x86-64 with the 64-bit loader, i686 with the 32-bit
# one. Then the end-to-end tables and the console test of the Linux harness run against each .exe.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

export DEBIAN_FRONTEND=noninteractive
# Wine's 32-bit loader is an i386 program.
dpkg --add-architecture i386
apt-get update -q
apt-get install -y -q --no-install-recommends \
  wine64 wine32:i386 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix locales

WINE64=/usr/lib/wine/wine64
WINE32=/usr/lib/wine/wine
WINESERVER=/usr/lib/wine/wineserver

# A kernel without 32-bit support (some virtual machines) refuses i386 programs; they then run
# under qemu's user-mode emulator, registered for i386 programs.
if ! "$WINE32" --version >/dev/null 2>&1; then
  apt-get install -y -q --no-install-recommends qemu-user-static
  [[ -e /proc/sys/fs/binfmt_misc/status ]] ||
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  [[ -e /proc/sys/fs/binfmt_misc/qemu-i386 ]] ||
    echo ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
      >/proc/sys/fs/binfmt_misc/register
  "$WINE32" --version >/dev/null
fi
if [[ -e /proc/sys/fs/binfmt_misc/qemu-i386 ]] &&
  grep -qx enabled /proc/sys/fs/binfmt_misc/qemu-i386; then
  # The emulated address space ends just above Wine's 2 GB: with the default 4 GB, every 32-bit
  # start spends about a minute probing the top half, which the emulator will not hand out.
  export QEMU_RESERVED_VA=0x81000000
  echo "i386 programs run under qemu-i386 (QEMU_RESERVED_VA=$QEMU_RESERVED_VA)"
fi

# The Russian locale gives the console ANSI 1251 and OEM 866.
localedef -i ru_RU -f UTF-8 ru_RU.UTF-8

for build in win64:x86_64 win32:i686; do
  cmake -S . -B "build-${build%%:*}" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-w64-${build#*:}.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DMIXCALC_TESTS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
  cmake --build "build-${build%%:*}"
done
# The end-to-end harness is a Linux program; it runs each .exe through a Wine loader.
[[ -f build/CMakeCache.txt ]] || cmake -S . -B build -G Ninja -DMIXCALC_BENCH=OFF
cmake --build build --target mixcalc_e2e_test

# One headless prefix for both loaders, made after wine32 is installed so that its 32-bit half is
# filled too: no Mono or Gecko installers, no crash debugger, no display.
export WINEPREFIX="$PWD/build-wine/prefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p build-wine
"$WINE64" wineboot -i >/dev/null 2>&1 </dev/null
"$WINESERVER" -w
# One server for the whole test run, warmed up once per loader: Wine's background services start
# with the first program and would otherwise hold every test's output pipe open until the server
# exits.
"$WINESERVER" -p
trap '"$WINESERVER" -k || true' EXIT
"$WINE64" cmd /c exit 0 >/dev/null 2>&1 </dev/null
"$WINE32" cmd /c exit 0 >/dev/null 2>&1 </dev/null

# Each build with its own loader. The probe tells whether the processor under it raises x87
# exceptions (qemu's user-mode emulator does not); if not, the tests leave out, and name, the runs
# that need one.
for build in win64:"$WINE64" win32:"$WINE32"; do
  dir="build-${build%%:*}" loader="${build#*:}"
  probe=0
  "$loader" "$dir/tests/win32/x87_trap_probe.exe" </dev/null || probe=$?
  case $probe in
    0) no_traps=0 ;;
    3) no_traps=1 && echo "$dir: no x87 exceptions under $loader" ;;
    *) echo "$dir: the x87 probe failed with $probe" && exit 1 ;;
  esac
  # Under the emulator, Wine also meets access violations and stack overflows wrongly, tests that
  # start the program as a Windows child process hang on its pipes or crash the emulator, and the
  # death test of a release build (skipped there anyway) ends with a Wine client error: those tests
  # are listed and left out there; the shared tables below run that program instead.
  emulator_cannot='HandlerGetsTheSystemRecord|StackOverflowLeavesTheHandlerRoomToReport'
  emulator_cannot+='|AfterRemovalFaultsNoLongerReachTheHandler'
  emulator_cannot+='|FaultReportWin32|ProgramWin32|PuttingBackBeforeAnyByteIsCaught'
  if ((no_traps)); then
    echo "$dir: not run on an emulated processor:" && ctest --test-dir "$dir" -N -R "$emulator_cannot"
    # An emulated test process that fails may then wait on Wine's server for good: a bound far
    # beyond a test's usual few seconds keeps such a failure from holding up the run.
    MIXCALC_NO_X87_TRAPS=1 ctest --test-dir "$dir" --output-on-failure -E "$emulator_cannot" \
      --timeout 90
  else
    ctest --test-dir "$dir" --output-on-failure
  fi
  # The tables that both systems share, and the Windows console, from the same expected texts.
  MIXCALC_NO_X87_TRAPS=$no_traps MIXCALC_E2E_LAUNCHER="$loader" \
    MIXCALC_E2E_PROGRAM="$PWD/$dir/mixcalc.exe" ctest --test-dir build --output-on-failure \
    -R '^(DialogueTest|FaultReportTest|WineConsoleTest)\.' --timeout 1200
done
