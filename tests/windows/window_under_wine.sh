#!/usr/bin/env bash
# The Windows window as a user meets it: installed into "C:\用户\测试 目录\" (where the zip
# is unpacked), its list 快递单号.txt beside it in GBK, started under Wine in a Chinese
# locale on a private X server with a window manager and a tray. Ctrl+Enter in 快递单号
# runs the query against tracking-sim; the rows the window keeps (last-results.json in its
# data folder) are read back, and the list file must be as it was.
# Usage: window_under_wine.sh BUILD_DIR TRACKING_SIM NUMBERS_FILE
# Screenshots during and after the run go to $TARNELO_SHOTS when it names a folder.
# Exit status 77 (skipped) when Xvfb, openbox, xdotool or Wine is missing.
set -euo pipefail
build=$1
sim=$2
numbers=$3
for tool in Xvfb openbox xdotool wine wineserver python3 iconv; do
    command -v "$tool" >/dev/null || {
        echo "skipped: $tool is not installed"
        exit 77
    }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A Wine prefix of its own, kept between runs: its desktop and tray belong to this display.
prefix=${TARNELO_WIN_CACHE:-$HOME/.cache/tarnelo-win}/wine-desktop
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= LC_ALL=zh_CN.UTF-8
mkdir -p "$prefix"

folder="$prefix/drive_c/用户/测试 目录"
rm -rf "$folder"
mkdir -p "$folder"
cmake --install "$build" --prefix "$folder" >/dev/null
for file in tarnelo.exe tarnelo-cli.exe tracking-sim.exe translations/qtbase_zh_CN.qm README.txt \
    LICENSE.txt THIRD-PARTY-NOTICES.txt; do
    [ -f "$folder/$file" ] || {
        echo "the installed folder lacks $file" >&2
        exit 1
    }
done
# The texts open readable in Notepad: UTF-8 with a byte-order mark (the read-me), CRLF.
[ "$(head -c 3 "$folder/README.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] || {
    echo "README.txt lacks its UTF-8 byte-order mark" >&2
    exit 1
}
for text in README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt; do
    if [ "$(grep -c $'\r$' "$folder/$text")" -ne "$(wc -l <"$folder/$text")" ]; then
        echo "$text has lines without CRLF" >&2
        exit 1
    fi
done
sed 's/$/\r/' "$numbers" | iconv -f UTF-8 -t GB18030 >"$folder/快递单号.txt"
cp "$folder/快递单号.txt" "$work/list-before"
data="$prefix/drive_c/users/$(id -un)/AppData/Roaming/Tarnelo/Tarnelo"
rm -rf "$data"

# A private desktop: X server, window manager, a tray host when there is one.
for n in $(seq 150 199); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || {
        display=:$n
        break
    }
done
Xvfb "$display" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break || sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
if command -v trayer >/dev/null; then
    trayer --edge bottom --align right --widthtype request --height 24 >/dev/null 2>&1 &
    pids+=($!)
fi
xdotool mousemove 683 700 # the pointer away from the window's edge

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$sim" --port "$port" --latency-ms 20 >/dev/null 2>&1 &
pids+=($!)
host=127.0.0.1:$port
export TARNELO_MAIN_HOST=$host TARNELO_WECHAT_HOST=$host TARNELO_MOBILE_HOST=$host
export TARNELO_STARTUP_FEED=http://$host/feed/startup.xml
export TARNELO_QUERY_FEED=http://$host/feed/query.xml
export TARNELO_DOWNLOAD_PAGE=http://$host/download.html

(cd "$work" && exec wine 'C:\用户\测试 目录\tarnelo.exe') >"$work/wine.log" 2>&1 &
pids+=($!)

window=""
for _ in $(seq 120); do
    # The start-up feed may retitle it; at start it is the one visible window of ours.
    window=$(xdotool search --onlyvisible --name 'Tarnelo' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.5
done
if [ -z "$window" ]; then
    echo "the window did not appear within a minute" >&2
    cat "$work/wine.log" >&2
    exit 1
fi
sleep 2 # the start-up check and the list
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
# A click into 快递单号 (the box's place in the window), then Ctrl+Enter there.
xdotool mousemove --window "$window" 120 300 click 1
sleep 0.5
xdotool key --clearmodifiers ctrl+Return

expected=$(grep -c . "$numbers")
shot=0
for _ in $(seq 240); do
    if [ -n "${TARNELO_SHOTS:-}" ] && [ "$shot" -eq 0 ]; then
        import -window root "$TARNELO_SHOTS/wine-during.png" 2>/dev/null || true
        shot=1
    fi
    rows=$(python3 -c 'import json, sys
try:
    print(len(json.load(open(sys.argv[1], encoding="utf-8"))["rows"]))
except Exception:
    print(0)' "$data/last-results.json")
    [ "$rows" -ge "$expected" ] && break
    sleep 0.5
done
sleep 1
if [ -n "${TARNELO_SHOTS:-}" ]; then
    import -window root "$TARNELO_SHOTS/wine-after.png" 2>/dev/null || true
fi

python3 - "$data/last-results.json" "$numbers" <<'EOF'
import json, sys
kept = json.load(open(sys.argv[1], encoding="utf-8"))
numbers = [line.strip() for line in open(sys.argv[2], encoding="utf-8") if line.strip()]
rows = kept["rows"]
asked = [row["cells"][1] for row in rows]
if asked != numbers:
    sys.exit(f"rows {asked[:5]}... do not match the list {numbers[:5]}...")
states = [row["cells"][5] for row in rows]
if any(not state for state in states):
    sys.exit("a row has no state")
if "签收" not in "".join(states):
    sys.exit(f"no signed parcel among {sorted(set(states))}")
print(f"{len(rows)} rows kept in list order; states: {sorted(set(states))}")
EOF
cmp "$folder/快递单号.txt" "$work/list-before" || {
    echo "the run changed 快递单号.txt" >&2
    exit 1
}
