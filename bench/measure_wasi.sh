#!/usr/bin/env bash
# What a whole run of the WebAssembly program under node costs beside the native program on the
# same software arithmetic unit, with public tools: instructions (callgrind, node's own start
# included and also shown alone), start-to-end time (a paired, shuffled round-robin of process
# starts) and the size of the .wasm against the stripped static native program. Prints figures
# and ratios; never fails on a figure.
#
# usage: bench/measure_wasi.sh [--quick] WASM_BUILD_DIR NATIVE_SOFT_BUILD_DIR
#   (for example build-wasi and build-soft, from the presets wasi and soft-float)
# Every run gets stdin a file holding "2 20", "3 70" and an empty line, and an empty environment
# except where it is timed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

rounds=40
if [[ ${1:-} == --quick ]]; then
  rounds=6
  shift
fi
wasm=${1:?WebAssembly build folder}/mixcalc.wasm
native=${2:?native software-unit build folder}/mixcalc
runner=$PWD/tools/run_wasi.mjs
node=$(command -v node) || { echo "measure_wasi: node is missing" >&2; exit 2; }
for tool in valgrind strip; do
  command -v "$tool" >/dev/null || { echo "measure_wasi: $tool is missing" >&2; exit 2; }
done
[[ -f $wasm ]] || { echo "measure_wasi: $wasm is not built" >&2; exit 2; }
[[ -x $native ]] || { echo "measure_wasi: $native is not built" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
input=$work/input
printf '2 20\n3 70\n\n' >"$input"
node_flags=(--no-warnings --experimental-wasi-unstable-preview1)
wasm_run=("$node" "${node_flags[@]}" "$runner" "$wasm")
node_alone=("$node" "${node_flags[@]}" -e 0)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# Both must answer alike before anything is measured.
env -i "${wasm_run[@]}" <"$input" >"$work/wasm.out"
env -i "$native" <"$input" >"$work/native.out"
cmp "$work/wasm.out" "$work/native.out"

echo "WebAssembly: $wasm (under $("$node" --version))"
echo "native:      $native"

echo
echo "== instructions (callgrind) =="
# instructions COMMAND...: the instructions of one run, node's JIT code included.
instructions() {
  env -i valgrind --tool=callgrind --smc-check=all-non-file --log-file="$work/log" \
    --callgrind-out-file="$work/out" "$@" <"$input" >/dev/null 2>&1
  sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$work/log"
}
ours=$(instructions "${wasm_run[@]}")
start=$(instructions "${node_alone[@]}")
theirs=$(instructions "$native")
echo "node with the .wasm $ours, native $theirs: ratio $(ratio "$ours" "$theirs")"
echo "node alone (-e 0) $start: the .wasm's own part $((ours - start)), ratio" \
  "$(ratio "$((ours - start))" "$theirs")"

echo
echo "== time ($rounds paired rounds, order shuffled) =="
# wall COMMAND...: microseconds of one run, from bash's own clock (no process of its own), the
# fork that starts it included; the environment is the caller's, as `env -i` would add a process.
wall() {
  local begin=${EPOCHREALTIME/./} end
  "$@" <"$input" >/dev/null
  end=${EPOCHREALTIME/./}
  echo $((end - begin))
}
for ((round = 0; round < rounds; ++round)); do
  if ((RANDOM % 2)); then
    a=$(wall "${wasm_run[@]}") b=$(wall "$native")
  else
    b=$(wall "$native") a=$(wall "${wasm_run[@]}")
  fi
  echo "$a $b" >>"$work/times"
done
wasm_median=$(awk '{ print $1 }' "$work/times" | median)
native_median=$(awk '{ print $2 }' "$work/times" | median)
ratio_median=$(awk '{ print $1 / $2 }' "$work/times" | median)
echo "median wall time: node with the .wasm ${wasm_median} us, native ${native_median} us;" \
  "median of the paired ratios $(ratio "$ratio_median" 1)"

echo
echo "== size =="
cp "$native" "$work/native" && strip "$work/native"
wasm_size=$(stat -c %s "$wasm")
native_size=$(stat -c %s "$work/native")
echo ".wasm $wasm_size bytes, stripped static native program $native_size bytes:" \
  "ratio $(ratio "$wasm_size" "$native_size")"
