#!/usr/bin/env bash
# Each fuzz target for a bounded time with libFuzzer under the address and undefined-behaviour
# sanitizers, starting from its seed corpus. Any finding (a broken property aborts) fails the step.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source .ci/lib.sh

seconds=${MIXCALC_FUZZ_SECONDS:-60}
# The unit against the x87 takes longer: about 10^7 operand pairs (50,000 a second measured on a
# busy machine under the sanitizers).
soft_float_seconds=${MIXCALC_FUZZ_SOFT_FLOAT_SECONDS:-200}

configure_and_build fuzz
targets=(fuzz_reader fuzz_formatter fuzz_dialogue fuzz_soft_float)

status=0
for target in "${targets[@]}"; do
  # New inputs go to a scratch folder; the seeds in the repository stay as they are.
  work=build-fuzz/corpus/$target
  artifacts=build-fuzz/artifacts/$target/
  rm -rf "$artifacts"
  mkdir -p "$work" "$artifacts"
  log=build-fuzz/$target.log
  limit=$seconds
  [[ $target == fuzz_soft_float ]] && limit=$soft_float_seconds
  # A token holds at most 64 bytes and a read 128: the reader's longer inputs add little but
  # slow each run (rates in fuzz/README.md).
  options=()
  [[ $target == fuzz_reader ]] && options=(-max_len=512)
  # The dialogue target takes the x87 traps itself; libFuzzer must not claim SIGFPE first.
  if ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
    "build-fuzz/fuzz/$target" -max_total_time="$limit" -handle_fpe=0 -print_final_stats=1 \
      "${options[@]}" -artifact_prefix="$artifacts" "$work" "fuzz/corpus/$target" >"$log" 2>&1; then
    result=clean
  else
    result=FAILED
    status=1
    tail -n 60 "$log"
    ls -l "$artifacts"
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  printf '%s: %s, %s executions in %s s (%s a second)\n' "$target" "$result" "${runs:-?}" "$limit" \
    "${rate:-?}"
done
exit "$status"
