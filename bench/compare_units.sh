#!/usr/bin/env bash
# Instructions of whole runs on the software arithmetic unit against the same runs on the x87
# (callgrind), for the dialogue's typical input and for inputs that make the figures' arithmetic
# heavier (long digit strings, large scales, the exponent form). Prints counts and ratios; never
# fails on a figure.
#
# usage: bench/compare_units.sh X87_BUILD_DIR SOFT_BUILD_DIR
set -euo pipefail

x87_program=${1:?x87 build folder}/mixcalc
soft_program=${2:?software build folder}/mixcalc
for binary in "$x87_program" "$soft_program"; do
  [[ -x $binary ]] || { echo "compare_units: $binary is not built" >&2; exit 2; }
done
command -v valgrind >/dev/null || { echo "compare_units: valgrind is missing" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# instructions BINARY INPUT: the instructions of one run, with an empty environment. Every input
# here ends with an answer, so a run that fails is a fault of the build or of valgrind, and stops
# the measurement. What the runs write is not compared: valgrind's x87 is not exact, and the
# differential run (.ci/soft_float.sh) is the byte-for-byte check of the two units.
instructions() {
  if ! env -i valgrind --tool=callgrind --log-file="$work/log" --callgrind-out-file="$work/out" \
    "$1" <"$2" >/dev/null 2>&1; then
    echo "compare_units: $1 failed under valgrind:" >&2
    cat "$work/log" >&2
    return 1
  fi
  sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$work/log"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# Every input makes an answer: valgrind does not deliver the x87's unmasked exceptions, so a run
# that faults on the x87 would take another path under it than the software unit's run.
declare -A inputs=(
  [typical]=$'2 20\n3 70\n\n'
  [long_digits]=$'1234567890.12345678901234567890 36.6666666666666666666666666667\n0.000000000000000000012345678901234567890e20 98.7654321098765432109876543210\n\n'
  [large_scales]=$'1.5e300 2.5e-300\n7e-4000 3.3e-4000\n\n'
  [exponent_form]=$'1e37 1e36\n2e300 5\n\n'
)
echo "== instructions of a whole run, software unit against x87 (callgrind) =="
for name in typical long_digits large_scales exponent_form; do
  printf '%s' "${inputs[$name]}" >"$work/input"
  x87=$(instructions "$x87_program" "$work/input")
  soft=$(instructions "$soft_program" "$work/input")
  r=$(ratio "$soft" "$x87")
  echo "$name: x87 $x87, software $soft, ratio $r" \
    "(target <= 1.15: $(awk -v r="$r" 'BEGIN { print (r <= 1.15 ? "met" : "missed") }'))"
done
