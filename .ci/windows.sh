#!/usr/bin/env bash
# The Windows builds, both tested under Wine: x86-64 with the 64-bit loader, i686 with the 32-bit
# one, each test program started once. Then the end-to-end tables and the console test of the
# Linux harness run against each .exe.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source .ci/lib.sh

# Wine's 32-bit loader is an i386 program.
dpkg --add-architecture i386
apt-get update -q
apt_install wine64 wine32:i386 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix locales \
  qemu-user-static

WINE64=/usr/lib/wine/wine64
WINE32=/usr/lib/wine/wine
WINESERVER=/usr/lib/wine/wineserver

enable_wine32 "$WINE32"
done_with "packages"

# The Russian locale gives the console ANSI 1251 and OEM 866.
localedef -i ru_RU -f UTF-8 ru_RU.UTF-8

# One headless prefix for both loaders, made after wine32 is installed so that its 32-bit half is
# filled too: no Mono or Gecko installers, no crash debugger, no display.
export WINEPREFIX="$PWD/build-wine/prefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p build-wine
prepare_wine() {
  "$WINE64" wineboot -i >/dev/null 2>&1 </dev/null
  "$WINESERVER" -w
  # One server for the whole test run, warmed up once per loader: Wine's background services
  # start with the first program and would otherwise hold every test's output pipe open until
  # the server exits.
  "$WINESERVER" -p
  "$WINE64" cmd /c exit 0 >/dev/null 2>&1 </dev/null
  "$WINE32" cmd /c exit 0 >/dev/null 2>&1 </dev/null
}
# Making the prefix waits on Wine's services for half its time: it runs while the builds take the
# cores.
prepare_wine >build-wine/prepare.log 2>&1 &
wine_preparer=$!
trap 'kill "$wine_preparer" 2>/dev/null || true; "$WINESERVER" -k 2>/dev/null || true' EXIT

configure_and_build win64
done_with "win64 build"
configure_and_build win32
done_with "win32 build"
# The end-to-end harness is a Linux program, the release configuration's; it runs each .exe
# through a Wine loader.
release_targets mixcalc_e2e_test
done_with "the end-to-end harness"
wait "$wine_preparer" || { cat build-wine/prepare.log; exit 1; }
done_with "Wine's prefix and server, after the builds"

# Each build with its own loader. The probe tells whether the processor under it raises x87
# exceptions (qemu's user-mode emulator does not); if not, MIXCALC_NO_X87_TRAPS=1 tells the tests,
# and those that need a trap, a hardware fault or a Windows child process skip themselves, saying
# why. The tables that run the program through every plumbing have already run against the
# x86-64 .exe, through the same Windows platform code: against the i686 one each row runs through
# its first plumbing only (MIXCALC_E2E_ONE_PLUMBING=1), as what can differ there is the processor.
for build in win64:"$WINE64" win32:"$WINE32"; do
  preset=${build%%:*} loader=${build#*:}
  probe=0
  "$loader" "build-$preset/tests/win32/x87_trap_probe.exe" </dev/null || probe=$?
  case $probe in
    0) no_traps=0 ;;
    3) no_traps=1 && echo "$preset: no x87 exceptions under $loader" ;;
    *) echo "$preset: the x87 probe failed with $probe" && exit 1 ;;
  esac
  one_plumbing=0
  [[ $preset == win32 ]] && one_plumbing=1
  # An emulated test process that fails may then wait on Wine's server for good: a bound far
  # beyond a test program's usual time keeps such a failure from holding up the run.
  MIXCALC_NO_X87_TRAPS=$no_traps run_tests "$preset" --timeout 900
  done_with "$preset: its test programs"
  # The tables that both systems share, and the Windows console, from the same expected texts.
  MIXCALC_NO_X87_TRAPS=$no_traps MIXCALC_E2E_ONE_PLUMBING=$one_plumbing \
    MIXCALC_E2E_LAUNCHER="$loader" run_tables "$PWD/build-$preset/mixcalc.exe" --timeout 1200
  done_with "$preset: the end-to-end tables"
done
