#!/usr/bin/env bash
# The Windows builds, both tested under Wine: x86-64 with the 64-bit loader, i686 with the 32-bit
# one, each test program started once. Then the end-to-end tables and the console test of the
# Linux harness run against each .exe.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source .ci/lib.sh

add_architecture i386
apt-get update -q
apt_install "${packages_windows[@]}" "${packages_wine[@]}"
find_wine
enable_wine32 "$WINE32"
done_with "packages"

make_locales

# The prefix is made while the builds take the cores.
wine_environment "$PWD/build-wine/prefix"
mkdir -p build-wine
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
