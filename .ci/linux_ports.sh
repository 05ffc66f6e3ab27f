#!/usr/bin/env bash
# Linux on the other processors that Debian releases for (armel, armhf, mipsel, mips64el, ppc64el,
# s390x, riscv64): each cross-compiled and linked statically, its programs run under qemu's
# user-mode emulators, registered with the kernel (binfmt_misc) so that they start by their path.
# On every processor: the unit tests of the arithmetic and of the figures (the software unit,
# Extended, the figure reader and formatter), the death tests of the faults that its signal
# context reports, the end-to-end tables from the native release harness against its program
# (each row through its first plumbing) and its one row of the system's errors that shows an error
# number itself, and a short differential run against the x87 build; on MIPS, which numbers those
# errors apart, the platform layer's tests too. On
# armhf (32-bit) and s390x (big-endian) the whole suite instead, as .ci/aarch64.sh runs it but for
# its tables, which the native harness runs through every plumbing.
# Each processor's checks run in the background, two at a time, while the next one builds; their
# logs follow in order.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source .ci/lib.sh

# The presets, the two of the whole suite first, so that their longer checks start early.
ports=(armhf s390x armel mipsel mips64el ppc64el riscv64)
whole_suite=" armhf s390x "
# A few hundred dialogues each, from a seed of its own, besides the corpora; more where the whole
# suite runs.
dialogues=200
whole_suite_dialogues=400
# Where the whole suite does not run: the test programs of the arithmetic, the figures and the
# faults, run directly (ctest would want every program of a label built); on MIPS also the
# platform layer's, which hold its error numbers to the others'.
unit_tests=(extended_test soft_float_test figures_test errors_fault_test)
mips_unit_tests=(platform_test)
# ... and of the native harness's rows of the system's errors, the one whose code holds the error
# number itself (EBADFD, as every processor but MIPS numbers it).
own_number_row='Rows/SystemErrorTest.*/tun_device_not_attached'

apt-get update -q
apt_install "${packages_linux_ports[@]}"
register_qemu arm mipsel mips64el ppc64le s390x riscv64
# The tables' harness and the reference program are the release configuration's, native.
release_targets mixcalc mixcalc_e2e_test mixcalc_e2e_linux_test differential_run
done_with "packages, emulators, release harness"

# The tables' tests listed once here, not by two of the runs below at the same time.
ctest --preset release -L '^tables$' -N >/dev/null

corpora=()
for folder in fuzz/corpus/*/; do corpora+=(--corpus "$folder"); done

# unit_tests_of PRESET: the test programs that run on PRESET where the whole suite does not, a
# line each.
unit_tests_of() {
  printf '%s\n' "${unit_tests[@]}"
  [[ $1 != mips* ]] || printf '%s\n' "${mips_unit_tests[@]}"
}

# checks PRESET SEED: one processor's checks, each part timed.
checks() {
  local preset=$1 program=$PWD/build-$1/mixcalc count=$dialogues
  part_started=$SECONDS
  file "$program"
  if [[ $whole_suite == *" $preset "* ]]; then
    MIXCALC_E2E_PROGRAM=$program run_tests "$preset" -LE '^tables$'
    done_with "$preset: whole suite but the tables"
    run_tables "$program"
    done_with "$preset: tables, every plumbing"
    count=$whole_suite_dialogues
  else
    local test tests
    mapfile -t tests < <(unit_tests_of "$preset")
    for test in "${tests[@]}"; do build-"$preset"/tests/"$test" --gtest_brief=1; done
    done_with "$preset: unit and fault tests"
    MIXCALC_E2E_ONE_PLUMBING=1 run_tables "$program"
    MIXCALC_E2E_PROGRAM=$program build/tests/e2e/mixcalc_e2e_linux_test --gtest_brief=1 \
      --gtest_filter="$own_number_row"
    done_with "$preset: tables"
  fi
  build/tests/differential_run build/mixcalc "$program" --seed "$2" --dialogues "$count" \
    "${corpora[@]}"
  done_with "$preset: differential run"
}

running=()
failed=()
# finish_one: waits for the oldest check still running and shows its log.
finish_one() {
  local entry=${running[0]} status=0
  running=("${running[@]:1}")
  wait "${entry%%:*}" || status=$?
  cat "build-${entry#*:}/ports-checks.log"
  ((status == 0)) || failed+=("${entry#*:}")
}

seed=31
for preset in "${ports[@]}"; do
  if [[ $whole_suite == *" $preset "* ]]; then
    configure_and_build "$preset"
  else
    # The program and only the test programs that its checks run.
    mapfile -t tests < <(unit_tests_of "$preset")
    configure_and_build "$preset" mixcalc "${tests[@]}"
  fi
  done_with "$preset: build"
  ((${#running[@]} < 2)) || finish_one
  checks "$preset" "$seed" >"build-$preset/ports-checks.log" 2>&1 &
  running+=("$!:$preset")
  seed=$((seed + 1))
done
while ((${#running[@]} > 0)); do finish_one; done
done_with "the last checks"

if ((${#failed[@]} > 0)); then
  echo "checks failed on: ${failed[*]}" >&2
  exit 1
fi
