#!/usr/bin/env bash
# Builds the benchmarks and runs them briefly: a smoke run that shows they build, that their
# cross-checks pass and that the whole-run measurement works. No timing ever fails CI.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=build
if [[ ! -f $build/build.ninja ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
fi
cmake --build "$build" --target mixcalc mixcalc_bench mixcalc_noop

# Exits non-zero only when a cross-check of results fails.
"$build/bench/mixcalc_bench" --benchmark_min_time=0.01 --benchmark_color=false

bash bench/measure_run.sh --quick "$build"
