#!/usr/bin/env bash
# clang-tidy (Debian's clang-tidy 14, checks in .clang-tidy) over every source of the project's
# own, compiled as the release build compiles it: the compile commands are the release preset's,
# configured in a folder of their own with each test file compiled alone, so that each is checked
# with its own includes (nothing is built). Any warning fails the step. Arguments, if any, are
# path patterns that narrow the files (`bash .ci/tidy.sh console/ platform/`).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=build-tidy
mkdir -p "$build"
cmake --preset release -B "$build" -DMIXCALC_UNITY_TESTS=OFF >"$build/tidy-configure.log" 2>&1 ||
  { cat "$build/tidy-configure.log"; exit 1; }
start=$SECONDS
# Every file of the compile commands that lies in the sources, none of the build folders.
patterns=("^$PWD/(?!build)")
[[ $# -gt 0 ]] && patterns=("${@/#/^$PWD/}")
# The compile commands are GCC's: clang leaves GCC's own warning options to GCC.
run-clang-tidy-14 -p "$build" -quiet -j "$(nproc)" -extra-arg=-Wno-unknown-warning-option \
  "${patterns[@]}" >"$build/tidy.log" 2>&1 ||
  status=$?
grep -E '(warning|error):' "$build/tidy.log" || true
echo "clang-tidy: $(grep -c '^clang-tidy' "$build/tidy.log") files in $((SECONDS - start)) s"
exit "${status:-0}"
