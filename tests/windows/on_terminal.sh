#!/usr/bin/env bash
# Runs a command under a pseudo-terminal (there Wine gives a Windows program a real
# console with a screen buffer), shows what it printed and returns its exit status.
# Usage: on_terminal.sh COMMAND [ARGUMENTS...]
set -euo pipefail
out=$(mktemp)
trap 'rm -f "$out"' EXIT
command=$(printf '%q ' "$@")
status=0
script -qec "$command >'$out' 2>&1" /dev/null >/dev/null 2>&1 || status=$?
cat "$out"
exit "$status"
