#!/usr/bin/env bash
# The software arithmetic unit on x86-64: the tests whose outcome depends on the unit, the only
# ones its preset builds (the terminal and platform tests ran in the release suite and do not
# touch it), then the differential run of the x87 build against it on the fuzz corpora and a few
# thousand dialogues from a fixed seed, standard output, standard error (code addresses masked)
# and exit codes compared byte for byte.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source .ci/lib.sh

configure_and_build soft-float
run_tests soft-float

# The x87 build is the release configuration's.
release_targets mixcalc differential_run

corpora=()
for folder in fuzz/corpus/*/; do corpora+=(--corpus "$folder"); done
build/tests/differential_run build/mixcalc build-soft/mixcalc --seed 14 --dialogues 4000 \
  "${corpora[@]}"
