#!/usr/bin/env bash
# Runs a Qt test program under Wine with its log in a file, then shows the log: under Wine
# a Qt test's own standard output does not reach a pipe, so ctest would show nothing.
# Usage: qt_test_output.sh WINE TEST.exe [ARGUMENTS...]
set -uo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$1" "$2" "${@:3}" -o "$(winepath -w "$log" 2>/dev/null || echo "$log"),txt"
status=$?
cat "$log"
exit "$status"
