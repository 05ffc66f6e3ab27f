#!/usr/bin/env bash
# WebAssembly under WASI: the program and the tests that need no exceptions and no child process,
# cross-compiled with clang 14 and run under node's WASI (preset wasi). The end-to-end tables run
# from the release configuration's native harness against the .wasm, as they do against a Windows
# .exe, and the differential run holds the .wasm to the x87 build byte for byte, report addresses
# masked, on the fuzz corpora and 1000 generated dialogues.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source .ci/lib.sh

apt-get update -q
apt_install "${packages_wasi[@]}"
install_node
node --version

configure_and_build wasi
run_tests wasi

# The harness and the reference are native, the release configuration's.
release_targets mixcalc mixcalc_e2e_test mixcalc_e2e_linux_test differential_run
MIXCALC_E2E_LAUNCHER="$PWD/tools/run_wasi.mjs" run_tables "$PWD/build-wasi/mixcalc.wasm"
# The errors of the system that node can hand on: the same codes as the Linux program's.
MIXCALC_E2E_LAUNCHER="$PWD/tools/run_wasi.mjs" MIXCALC_E2E_PROGRAM="$PWD/build-wasi/mixcalc.wasm" \
  run_tests release -R '^(Rows/SystemErrorTest|WasiRunnerTest)\.'

# Each input starts node once (about 0.14 s of a core): the 1000 dialogues run as two lanes of 500
# from two seeds, one of them with the corpora, on both cores at once.
corpora=()
for folder in fuzz/corpus/*/; do corpora+=(--corpus "$folder"); done
differential() {
  build/tests/differential_run build/mixcalc build-wasi/mixcalc.wasm \
    --launcher "$PWD/tools/run_wasi.mjs" "$@"
}
differential --seed 24 --dialogues 500 >build-wasi/differential-24.out 2>&1 &
second_lane=$!
status=0
differential --seed 23 --dialogues 500 "${corpora[@]}" || status=1
wait "$second_lane" || status=1
cat build-wasi/differential-24.out
exit "$status"
