#!/usr/bin/env bash
# Builds the benchmarks and runs them briefly: a smoke run that shows they build, that their
# cross-checks pass and that the whole-run measurement works. No timing ever fails CI.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=build
if [[ ! -f $build/build.ninja ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
fi
cmake --build "$build" --target mixcalc mixcalc_bench mixcalc_soft_bench mixcalc_noop

# Exits non-zero only when a cross-check of results fails.
"$build/bench/mixcalc_bench" --benchmark_min_time=0.01 --benchmark_color=false

bash bench/measure_run.sh --quick "$build"

# The same reader and formatter benchmarks on the software unit, and whole runs on each unit.
"$build/bench/mixcalc_soft_bench" --benchmark_min_time=0.01 --benchmark_color=false
if [[ ! -f build-soft/build.ninja ]]; then
  cmake -S . -B build-soft -G Ninja -DMIXCALC_SOFT_FLOAT=ON -DMIXCALC_BENCH=OFF \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
fi
cmake --build build-soft --target mixcalc
bash bench/compare_units.sh "$build" build-soft
