#!/usr/bin/env bash
# The benchmarks, briefly: a run that measures and never gates on a figure, but fails when a
# benchmark program fails (its cross-checks of results included) or cannot be built. The release
# configuration's folder and the software unit's are reused.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source .ci/lib.sh

release_targets mixcalc mixcalc_bench mixcalc_soft_bench mixcalc_noop
"build/bench/mixcalc_bench" --benchmark_min_time=0.01 --benchmark_color=false
bash bench/measure_run.sh --quick build

# The same reader and formatter benchmarks on the software unit, and whole runs on each unit.
build/bench/mixcalc_soft_bench --benchmark_min_time=0.01 --benchmark_color=false
cmake --build --preset soft-float --target mixcalc
bash bench/compare_units.sh build build-soft
