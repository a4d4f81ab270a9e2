#!/usr/bin/env bash
# The Windows programs under Wine against the Linux ones: tarnelo-cli.exe with
# tracking-sim.exe on 127.0.0.1 prints the same JSON rows for the demo numbers as the Linux
# build does with its tracking-sim, reading them from a file named 单号列表.txt, and writes
# 导出目录/结果.xls byte for byte like the Linux export.
# Usage: same_as_linux.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR DEMO_NUMBERS_FILE
set -euo pipefail
linux=$(realpath "$1") windows=$(realpath "$2") numbers=$(realpath "$3")
wine=${WINE:-wine}

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Starts a tracking-sim (the command in "$@") on a free port; sets `port`.
start_sim() {
    local banner=$work/banner-$RANDOM
    : >"$banner"  # there before sed looks, whenever the background start opens it
    "$@" --port 0 >"$banner" 2>&1 &
    pids+=($!)
    port=
    for _ in $(seq 300); do
        port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$banner" | head -1)
        [ -n "$port" ] && return 0
        sleep 0.1
    done
    echo "tracking-sim did not start: $*" >&2
    cat "$banner" >&2
    return 1
}

mkdir -p "$work/linux/导出目录" "$work/windows/导出目录"
cp "$numbers" "$work/linux/单号列表.txt"
cp "$numbers" "$work/windows/单号列表.txt"

start_sim "$linux/tools/tracking-sim/tracking-sim"
(cd "$work/linux" && "$linux/src/cli/tarnelo-cli" --main-host "127.0.0.1:$port" \
    --wechat-host "127.0.0.1:$port" --mobile-host "127.0.0.1:$port" --format json \
    --export 导出目录/结果.xls 单号列表.txt >rows.json)

start_sim "$wine" "$windows/tools/tracking-sim/tracking-sim.exe"
(cd "$work/windows" && "$wine" "$windows/src/cli/tarnelo-cli.exe" --main-host "127.0.0.1:$port" \
    --wechat-host "127.0.0.1:$port" --mobile-host "127.0.0.1:$port" --format json \
    --export 导出目录/结果.xls 单号列表.txt >rows.json)

status=0
rows=$(wc -l <"$work/linux/rows.json")
if [ "$rows" -lt "$(grep -c . "$numbers")" ]; then
    echo "the Linux build printed only $rows rows" >&2
    status=1
fi
if ! cmp -s "$work/linux/rows.json" "$work/windows/rows.json"; then
    echo "JSON rows differ (Linux, then Windows):" >&2
    diff "$work/linux/rows.json" "$work/windows/rows.json" | head -20 >&2 || true
    status=1
fi
if ! cmp "$work/linux/导出目录/结果.xls" "$work/windows/导出目录/结果.xls"; then
    echo "the exported workbooks differ" >&2
    status=1
fi
[ "$status" -eq 0 ] && echo "$rows JSON rows and the workbook are identical"
exit "$status"
