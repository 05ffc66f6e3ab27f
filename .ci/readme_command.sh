#!/usr/bin/env bash
# Prints one of the README's two quick-start commands, exactly as a reader copies it:
# `run` (build and start the calculator) or `test` (build and run every test).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

case ${1:-} in
  run) wanted=1 ;;
  test) wanted=2 ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

# The Nth "```sh" block of the "## Quick start" section; it must be a single line.
command=$(awk -v wanted="$wanted" '
  /^## / { in_section = ($0 == "## Quick start") }
  in_section && /^```sh$/ { block++; in_block = 1; next }
  in_block && /^```$/ { in_block = 0; next }
  in_block && block == wanted { print }
' README.md)
if [[ -z $command || $command == *$'\n'* ]]; then
  echo "README.md: quick-start command '$1' is missing or not one line" >&2
  exit 1
fi
printf '%s\n' "$command"
