#!/usr/bin/env bash
# tarnelo-cli.exe writing its table to a Wine console, as a user at a terminal sees it:
# under a pseudo-terminal Wine gives the program a real console and draws that console's
# text on the terminal. Every demo row must arrive readable: no U+FFFD (a character split
# between two writes), no escape sequence shown as text.
# Usage: console_readable.sh WINDOWS_BUILD_DIR DEMO_NUMBERS_FILE
set -euo pipefail
windows=$(realpath "$1") numbers=$(realpath "$2")
wine=${WINE:-wine}

work=$(mktemp -d)
sim=
cleanup() {
    [ -n "$sim" ] && kill "$sim" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

: >"$work/banner"
"$wine" "$windows/tools/tracking-sim/tracking-sim.exe" --port 0 >"$work/banner" 2>&1 &
sim=$!
port=
for _ in $(seq 300); do
    port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/banner" | head -1)
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || { echo "tracking-sim.exe did not start" >&2; exit 1; }

cp "$numbers" "$work/numbers.txt"
hosts="--main-host 127.0.0.1:$port --wechat-host 127.0.0.1:$port --mobile-host 127.0.0.1:$port"
status=0
script -qec "cd '$work' && '$wine' '$windows/src/cli/tarnelo-cli.exe' $hosts --format table numbers.txt" \
    "$work/screen" >/dev/null 2>&1 || {
    echo "tarnelo-cli.exe exited with status $?" >&2
    status=1
}
if grep -q $'\xef\xbf\xbd' "$work/screen"; then
    echo "the console shows replacement characters" >&2
    status=1
fi
# Wine draws with escape sequences itself; a literal "[K" after a visible ESC stand-in
# ("←" on an old console) would be ours.
if grep -q '←\[K' "$work/screen"; then
    echo "an escape sequence shows as text" >&2
    status=1
fi
while read -r number; do
    number=${number%$'\r'}
    [ -z "$number" ] && continue
    if ! grep -qF -- "$number" "$work/screen"; then
        echo "row of $number missing from the console" >&2
        status=1
    fi
done <"$numbers"
if ! grep -q '已签收' "$work/screen"; then
    echo "no Chinese delivery state readable on the console" >&2
    status=1
fi
[ "$status" -eq 0 ] && echo "every row readable on the console"
exit "$status"
