#!/usr/bin/env bash
# The software arithmetic unit on x86-64: the whole CTest suite, then the differential run of the
# x87 build against it on the fuzz corpora and a few thousand dialogues from a fixed seed, standard
# output, standard error (code addresses masked) and exit codes compared byte for byte.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

cmake -S . -B build-soft -G Ninja -DMIXCALC_SOFT_FLOAT=ON -DMIXCALC_BENCH=OFF \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build-soft
ctest --test-dir build-soft --output-on-failure

# The x87 build is the release build of the main CI step when there is one.
[[ -f build/build.ninja ]] ||
  cmake -S . -B build -G Ninja -DMIXCALC_BENCH=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build --target mixcalc differential_run

corpora=()
for folder in fuzz/corpus/*/; do corpora+=(--corpus "$folder"); done
build/tests/differential_run build/mixcalc build-soft/mixcalc --seed 14 --dialogues 4000 \
  "${corpora[@]}"
