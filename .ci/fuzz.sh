#!/usr/bin/env bash
# Each fuzz target for a bounded time with libFuzzer under the address and undefined-behaviour
# sanitizers, starting from its seed corpus. Any finding (a broken property aborts) fails the step.
# A target is one process on one core: the targets run in two lanes at once, the software unit's
# long run in one and the other three one after another in the other.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source .ci/lib.sh

seconds=${MIXCALC_FUZZ_SECONDS:-60}
# The unit against the x87 takes longer, as long as the other three together, so that the two
# lanes below end together: about 9 million operand pairs (50,000 a second measured on a busy
# machine under the sanitizers).
soft_float_seconds=${MIXCALC_FUZZ_SOFT_FLOAT_SECONDS:-$((3 * seconds))}

configure_and_build fuzz

# fuzz TARGET: runs one target and prints one line; non-zero when it found something.
fuzz() {
  local target=$1
  # New inputs go to a scratch folder; the seeds in the repository stay as they are.
  local work=build-fuzz/corpus/$target artifacts=build-fuzz/artifacts/$target/
  local log=build-fuzz/$target.log limit=$seconds result=clean status=0 options=()
  rm -rf "$artifacts"
  mkdir -p "$work" "$artifacts"
  [[ $target == fuzz_soft_float ]] && limit=$soft_float_seconds
  # A token holds at most 64 bytes and a read 128: the reader's longer inputs add little but
  # slow each run (rates in fuzz/README.md).
  [[ $target == fuzz_reader ]] && options=(-max_len=512)
  # The dialogue target takes the x87 traps itself; libFuzzer must not claim SIGFPE first.
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
    "build-fuzz/fuzz/$target" -max_total_time="$limit" -handle_fpe=0 -print_final_stats=1 \
    "${options[@]}" -artifact_prefix="$artifacts" "$work" "fuzz/corpus/$target" >"$log" 2>&1; then
    result=FAILED
    status=1
    tail -n 60 "$log"
    ls -l "$artifacts"
  fi
  local runs rate
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  # A target that ran no input found nothing because it looked at nothing.
  if [[ $result == clean && ${runs:-0} -eq 0 ]]; then
    result="FAILED (no input ran)"
    status=1
    tail -n 20 "$log"
  fi
  printf '%s: %s, %s executions in %s s (%s a second)\n' "$target" "$result" "${runs:-?}" \
    "$limit" "${rate:-?}"
  return "$status"
}

# lane TARGET...: the targets one after another; non-zero when any of them found something.
lane() {
  local status=0 target
  for target in "$@"; do fuzz "$target" || status=1; done
  return "$status"
}

lane fuzz_soft_float >build-fuzz/lane-soft.out 2>&1 &
soft_lane=$!
status=0
lane fuzz_reader fuzz_formatter fuzz_dialogue || status=1
wait "$soft_lane" || status=1
cat build-fuzz/lane-soft.out
exit "$status"
