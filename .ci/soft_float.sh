#!/usr/bin/env bash
# The software arithmetic unit on x86-64: the tests whose outcome depends on the unit (the
# terminal and platform tests run in the release suite and do not touch it), the end-to-end tables
# against its program, then the differential run of the x87 build against it on the fuzz corpora
# and a few thousand dialogues from a fixed seed, standard output, standard error (code addresses
# masked) and exit codes compared byte for byte.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source .ci/lib.sh

configure_and_build soft-float mixcalc mixcalc_arithmetic_tests
run_tests soft-float -L '^arithmetic$'

# The tables' harness, like the x87 build, is the release configuration's: a native program that
# only starts the one under test, compiled once for every unit and system it is run against.
release_targets mixcalc mixcalc_e2e_test differential_run
run_tables "$PWD/build-soft/mixcalc"

corpora=()
for folder in fuzz/corpus/*/; do corpora+=(--corpus "$folder"); done
build/tests/differential_run build/mixcalc build-soft/mixcalc --seed 14 --dialogues 4000 \
  "${corpora[@]}"
