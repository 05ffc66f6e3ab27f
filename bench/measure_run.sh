#!/usr/bin/env bash
# What a whole run of mixcalc costs beside a static C program that only returns 0, with public
# tools: instructions (callgrind), start-to-end time (a paired, shuffled round-robin of process
# starts), peak resident memory (/usr/bin/time), system calls after exec (strace), heap allocations
# inside main (callgrind) and stripped size. Prints figures and ratios; never fails on a figure.
#
# usage: bench/measure_run.sh [--quick] [BUILD_DIR]   (BUILD_DIR defaults to build)
# Every run gets stdin a file holding "2 20", "3 70" and an empty line, and an empty environment,
# except where the instruction counts show the caller's environment as well.
set -euo pipefail

rounds=200
memory_runs=21
if [[ ${1:-} == --quick ]]; then
  rounds=20
  memory_runs=5
  shift
fi
build=${1:-build}
program=$build/mixcalc
noop=$build/bench/mixcalc_noop
for tool in valgrind callgrind_annotate strace /usr/bin/time strip; do
  command -v "$tool" >/dev/null || { echo "measure_run: $tool is missing" >&2; exit 2; }
done
for binary in "$program" "$noop"; do
  [[ -x $binary ]] || { echo "measure_run: $binary is not built" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
input=$work/input
printf '2 20\n3 70\n\n' >"$input"

# ratio A B: A / B to three places.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
# verdict VALUE LIMIT: whether VALUE <= LIMIT.
verdict() { awk -v v="$1" -v l="$2" 'BEGIN { print (v <= l ? "met" : "missed") }'; }
# median: the median of the numbers on stdin, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

echo "mixcalc: $program"
echo "no-op:   $noop"

# --- instructions ---------------------------------------------------------------------------
# callgrind_count ENV SINK BINARY [VALGRIND OPTIONS]: instructions of one run with an empty
# environment ("empty") or the caller's ("caller"), stdout to SINK ("pipe" or "null").
callgrind_count() {
  local environment=$1 sink=$2 binary=$3 log=$work/callgrind.log
  shift 3
  local -a run=(valgrind --tool=callgrind --log-file="$log" --callgrind-out-file="$work/callgrind.out"
    "$@" "$binary")
  [[ $environment == empty ]] && run=(env -i "${run[@]}")
  if [[ $sink == pipe ]]; then
    "${run[@]}" <"$input" | cat >/dev/null
  else
    "${run[@]}" <"$input" >/dev/null
  fi
  sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$log"
}

echo
echo "== instructions (callgrind) =="
# glibc's start-up reads every environment variable, so the no-op's count, and the ratio, depend
# on the environment: empty is the hardest case, the caller's the usual one.
for environment in empty caller; do
  for sink in pipe null; do
    ours=$(callgrind_count "$environment" "$sink" "$program")
    floor=$(callgrind_count "$environment" "$sink" "$noop")
    r=$(ratio "$ours" "$floor")
    echo "$environment environment, stdout $sink: mixcalc $ours, no-op $floor, ratio $r" \
      "(target <= 1.10: $(verdict "$r" 1.10))"
  done
done
echo "(the caller's environment holds $(env | wc -l) variables)"

# --- time -----------------------------------------------------------------------------------
# Each round starts each program 5 times back to back, the two in a random order, and keeps the
# ratio of the two wall times: pairing within a round cancels the drift of a shared machine.
starts_per_round=5
time_starts() {
  local binary=$1 start end i
  start=$EPOCHREALTIME
  for ((i = 0; i < starts_per_round; ++i)); do
    (exec -c "$binary" <"$input" >&3)
  done
  end=$EPOCHREALTIME
  echo "$start $end" | awk '{ printf "%.6f", $2 - $1 }'
}

echo
echo "== time, $rounds rounds of $starts_per_round starts each, shuffled order =="
exec 4> >(cat >/dev/null)
for sink in pipe null; do
  if [[ $sink == pipe ]]; then exec 3>&4; else exec 3>/dev/null; fi
  : >"$work/ratios"
  for ((round = 0; round < rounds; ++round)); do
    if ((RANDOM % 2)); then
      a=$(time_starts "$program")
      b=$(time_starts "$noop")
    else
      b=$(time_starts "$noop")
      a=$(time_starts "$program")
    fi
    ratio "$a" "$b" >>"$work/ratios"
    echo >>"$work/ratios"
  done
  sort -g "$work/ratios" | awk -v sink="$sink" '
    { v[NR] = $1 }
    END {
      med = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "stdout %s: median ratio %.3f, quartiles [%.3f, %.3f], range [%.3f, %.3f] over %d rounds",
        sink, med, v[int(NR / 4) + 1], v[int(3 * NR / 4)], v[1], v[NR], NR
      printf " (target <= 1.15: %s)\n", (med <= 1.15 ? "met" : "missed")
    }'
done
exec 3>&- 4>&-

# --- peak resident memory -------------------------------------------------------------------
peak_kib() {
  local binary=$1 i
  for ((i = 0; i < memory_runs; ++i)); do
    (exec -c /usr/bin/time -f %M -o "$work/rss" "$binary" <"$input" >/dev/null)
    cat "$work/rss"
  done | median
}

echo
echo "== peak resident memory (/usr/bin/time -f %M, median of $memory_runs runs) =="
ours=$(peak_kib "$program")
floor=$(peak_kib "$noop")
echo "mixcalc $ours KiB, no-op $floor KiB, ratio $(ratio "$ours" "$floor")" \
  "(target: not above the no-op's: $( ((ours <= floor)) && echo met || echo missed))"

# --- system calls ---------------------------------------------------------------------------
# syscalls_after_exec SINK BINARY: the calls after the execve that starts the program, one a line.
syscalls_after_exec() {
  local sink=$1 binary=$2
  if [[ $sink == pipe ]]; then
    (exec -c strace -f -qq -o "$work/strace" "$binary" <"$input" | cat >/dev/null)
  else
    (exec -c strace -f -qq -o "$work/strace" "$binary" <"$input" >/dev/null)
  fi
  awk '{ sub(/^[0-9]+ +/, "") } /^execve\(/ { seen = 1; next } seen && !/^\+\+\+/ { print }' \
    "$work/strace"
}

echo
echo "== system calls after exec (strace -f) =="
syscalls_after_exec null "$noop" >"$work/noop.calls"
floor=$(wc -l <"$work/noop.calls")
echo "no-op: $floor calls"
sed 's/^/  /' "$work/noop.calls"
# /dev/null is a character device, so each of the three statements is written out as it ends.
for sink in pipe null; do
  syscalls_after_exec "$sink" "$program" >"$work/program.calls"
  ours=$(wc -l <"$work/program.calls")
  limit=16
  [[ $sink == null ]] && limit=19
  echo "mixcalc, stdout $sink: $ours calls, $((ours - floor)) more than the no-op" \
    "(target <= $limit more: $( ((ours - floor <= limit)) && echo met || echo missed))"
  sed 's/^/  /' "$work/program.calls"
done

# --- heap allocations inside main -------------------------------------------------------------
# Valgrind's memcheck cannot count them: it replaces malloc only in dynamically linked programs.
# Callgrind collecting only while main is on the stack sees every call made from main until the
# process exits; the calls of allocation entry points among them are the allocations. The whole
# run is counted too, to show that the count sees glibc's own start-up allocation.
count_allocations() {
  awk '
    /^c?fn=\(/ {
      id = $0; sub(/^c?fn=\(/, "", id); sub(/\).*/, "", id)
      name = $0; sub(/^c?fn=\([0-9]+\) ?/, "", name)
      if (name != "") names[id] = name
      callee = /^cfn=/ ? names[id] : ""
      next
    }
    /^calls=/ && callee ~ /^(malloc|calloc|realloc|memalign|posix_memalign|aligned_alloc|__libc_(malloc|calloc|realloc|memalign)|operator new|_Zn[wa]m)/ {
      split($0, field, /[= ]/); calls[callee] += field[2]
    }
    END {
      total = 0
      for (name in calls) { printf "  %s: %d calls\n", name, calls[name]; total += calls[name] }
      print total
    }' "$work/callgrind.out"
}

echo
echo "== heap allocations between the entry of main and the exit (callgrind --toggle-collect=main) =="
callgrind_count empty null "$program" >/dev/null
echo "whole run, start-up included: $(count_allocations | tail -n 1) calls"
callgrind_count empty null "$program" --toggle-collect=main >/dev/null
count_allocations >"$work/allocations"
head -n -1 "$work/allocations"
total=$(tail -n 1 "$work/allocations")
echo "inside main: $total calls (target: none: $( ((total == 0)) && echo met || echo missed))"

# --- size -----------------------------------------------------------------------------------
echo
echo "== stripped size (strip --strip-all) =="
strip --strip-all -o "$work/program.stripped" "$program"
strip --strip-all -o "$work/noop.stripped" "$noop"
ours=$(stat -c %s "$work/program.stripped")
floor=$(stat -c %s "$work/noop.stripped")
r=$(ratio "$ours" "$floor")
echo "mixcalc $ours bytes, no-op $floor bytes, ratio $r (target <= 1.25: $(verdict "$r" 1.25))"
