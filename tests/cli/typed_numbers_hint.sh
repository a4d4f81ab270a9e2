#!/usr/bin/env bash
# tarnelo-cli started on a terminal with no file says how to type numbers and end the
# input, then reads what is typed up to the end-of-input key (Ctrl+D here).
# Usage: typed_numbers_hint.sh TARNELO_CLI
set -euo pipefail
out=$( (sleep 1; printf 'SF3233799654851\n'; sleep 0.5; printf '\004') |
    timeout 60 script -qec "$1 --main-host 127.0.0.1:9 --wechat-host 127.0.0.1:9 --mobile-host 127.0.0.1:9 --format tsv" /dev/null)
grep -q 'type or paste waybill numbers, one per line, then press Ctrl+D' <<<"$out" || {
    echo "no hint on the terminal; it printed:" >&2
    echo "$out" >&2
    exit 1
}
# The typed number was read and asked about (the service is unreachable here).
grep -q 'SF3233799654851' <<<"$out"
