#!/usr/bin/env bash
# Builds the program, starts tracking-sim on loopback and runs the main job against
# it: the desktop window when a display is there, otherwise tarnelo-cli on the demo
# numbers.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
./scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cmake_launcher[@]}" >/dev/null
# Only what this command starts; the tests and benchmarks are the test command's.
targets=(tracking-sim tarnelo-cli)
cmake --build build --target help | grep -q '^tarnelo:' && targets+=(tarnelo)
cmake --build build -j"$(nproc)" --target "${targets[@]}"

log=$(mktemp)
./build/tools/tracking-sim/tracking-sim --port 0 --latency-ms 30 >"$log" &
sim=$!
trap 'kill $sim 2>/dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 100); do grep -q '^listening on' "$log" && break; sleep 0.05; done
address=$(sed -n 's/^listening on \(.*\)$/\1/p' "$log" | head -1)
[ -n "$address" ] || { echo "tracking-sim did not start" >&2; exit 1; }
echo "tracking-sim listening on $address" >&2

export TARNELO_MAIN_HOST=$address TARNELO_WECHAT_HOST=$address TARNELO_MOBILE_HOST=$address
export TARNELO_STARTUP_FEED=http://$address/feed/startup.xml
export TARNELO_QUERY_FEED=http://$address/feed/query.xml
export TARNELO_DOWNLOAD_PAGE=http://$address/download.html

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/src/shell/tarnelo ]; then
    # The window keeps its waybill list beside the program; the first start gets the demo
    # numbers (the list file's line breaks are "\r\n").
    list="build/src/shell/快递单号.txt"
    [ -e "$list" ] || sed 's/$/\r/' examples/demo-numbers.txt >"$list"
    ./build/src/shell/tarnelo
else
    if [ -x build/src/shell/tarnelo ]; then
        echo "No display: running tarnelo-cli. With a display (or under xvfb-run -a), this opens the window." >&2
    fi
    ./build/src/cli/tarnelo-cli --format table examples/demo-numbers.txt
fi
