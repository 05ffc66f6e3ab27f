#!/usr/bin/env bash
# Runs a GoogleTest program that something wraps (Wine's loader, an emulator, util-linux's script
# for a pseudo-terminal) and judges the run by GoogleTest's own report, never by an exit status
# alone: a Windows process that Wine ends early (Ctrl+C's default action, for one) leaves status
# 0, which the wrapper passes on, and script can lose what was still on its way to the terminal.
# GoogleTest writes the report to a file once every test has run; the run passes only when that
# report holds every test that the program has (its count heads the report, as many as
# --gtest_list_tests lists), each run and passed or skipped, and no failure. Reading the count
# there spares a second start of the program, which costs seconds under an emulator.
#
#   whole_run.sh [--terminal SCRIPT] REPORT COMMAND...
#
# COMMAND is the wrapper, then the program and its arguments. REPORT is the report's file,
# relative to the working folder, where both systems find it. --terminal runs the program at a
# pseudo-terminal through SCRIPT (util-linux's script). A program that ends with 77 and no report
# has skipped itself as a whole: 77 is passed on.
set -uo pipefail

terminal=
if [[ ${1-} == --terminal ]]; then
  terminal=$2
  shift 2
fi
report=$1
shift

rm -f "$report"
status=0
if [[ -n $terminal ]]; then
  "$terminal" -qfec "$(printf '%q ' "$@" "--gtest_output=xml:$report")" /dev/null || status=$?
else
  "$@" "--gtest_output=xml:$report" || status=$?
fi
if ((status == 77)) && [[ ! -e $report ]]; then exit 77; fi

fail() {
  echo "NOT A WHOLE RUN (exit status $status): $*"
  exit 1
}
[[ -e $report ]] || fail "no report from GoogleTest: the program ended before its tests did"
grep -q '^</testsuites>' "$report" || fail "the report in $report is cut short"

listed=$(sed -n 's/^<testsuites tests="\([0-9]*\)".*/\1/p' "$report")
[[ -n $listed ]] || fail "the report in $report gives no count of tests"
# Each test is a testcase element: closed on its line when it passed, or holding its failures or
# its reason to skip. A Windows program writes the report with CR LF line ends.
read -r ran skipped failed < <(awk '
  { sub(/\r$/, "") }
  /^ *<testcase / {
    ran += / status="run"/; skipped += / result="skipped"/
    open = !/\/>$/; failing = 0; next
  }
  open && /^ *<failure / { failing = 1 }
  open && /^ *<\/testcase>/ { failed += failing; open = 0 }
  END { print ran + 0, skipped + 0, failed + 0 }
' "$report")
echo "GoogleTest's report: $ran of the program's $listed tests ran:" \
  "$((ran - skipped - failed)) passed, $skipped skipped, $failed failed"
((listed > 0)) || fail "the program has no test"
((ran == listed)) || fail "$((listed - ran)) of the program's tests did not run"
((failed == 0)) || fail "$failed tests failed"
((status == 0)) || fail "every test passed, yet the program did not end with 0"
