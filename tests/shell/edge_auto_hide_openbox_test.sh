#!/usr/bin/env bash
# edge_auto_hide_openbox_test.sh PROGRAM
#
# The window on a real X server (Xvfb, 1280 × 800) with openbox as window manager, met as a
# new user meets it: the pointer elsewhere at start-up, an empty configuration folder.
# - It starts in sight and stays so until the pointer has been inside it.
# - In the top-right corner, used and left, it tucks away at the top where it stands.
#   openbox keeps a tenth of every window a program moves off screen in sight, so a window
#   sent to the right as well showed its far corner at the screen's top right.
# - Touching the top row over it brings it back; the same for the right edge.
# Exit 77 (skipped) when Xvfb, openbox or xdotool is missing. Every process it starts is
# stopped by its process id.
set -euo pipefail

program=$1
for tool in Xvfb openbox xdotool xwininfo xprop; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/*.log; do [ -s "$log" ] && tail -5 "$log" | sed "s|^|  ${log##*/}: |" >&2; done
    exit 1
}

# poll SECONDS COMMAND...: true as soon as COMMAND succeeds, checked every 0.1 s
poll() {
    local tries=$(($1 * 10))
    shift
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# Xvfb picks a free display and writes its number to descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
poll 10 test -s "$work/display" || fail "Xvfb did not start"
DISPLAY=":$(head -1 "$work/display")"
export DISPLAY
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
poll 10 xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 || fail "openbox did not start"

xdotool mousemove 640 795  # below where the window will stand

# A copy of the program in the work folder keeps its list file there; the tracking and feed
# hosts are a closed port on loopback, so nothing leaves the machine and no run starts.
cp "$program" "$work/tarnelo"
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
(
    cd "$work"
    export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
    export XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/run"
    export QT_QPA_PLATFORM=xcb
    closed=127.0.0.1:9
    export TARNELO_MAIN_HOST=$closed TARNELO_WECHAT_HOST=$closed TARNELO_MOBILE_HOST=$closed
    export TARNELO_STARTUP_FEED=http://$closed/startup.xml TARNELO_QUERY_FEED=http://$closed/query.xml
    export TARNELO_DOWNLOAD_PAGE=http://$closed/download.html
    exec ./tarnelo >"$work/tarnelo.log" 2>&1
) &
pids+=($!)

# The main window: the program's one visible window at least 1000 pixels wide.
find_window() {
    local id
    for id in $(xdotool search --onlyvisible --name 'Tarnelo' 2>/dev/null); do
        if [ "$(xwininfo -id "$id" | awk '/Width:/ {print $2}')" -ge 1000 ]; then
            window=$id
            return 0
        fi
    done
    return 1
}
window=
poll 30 find_window || fail "the window did not appear"

place() { xwininfo -id "$window" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}'; }
at() { [ "$(place)" = "$1 $2" ]; }
tucked_top() { [ "$(place | cut -d' ' -f2)" -lt 0 ]; }
expect_at() {  # expect_at X Y WHAT
    poll 5 at "$1" "$2" || fail "$3: the window is at $(place), expected $1 $2"
}

sleep 1.5  # start-up settles, 时钟4 ticks
read -r left top < <(place)
[ "$top" -eq 0 ] || fail "start-up: the window's top is $top, expected 0"
if [ "$left" -lt 0 ] || [ $((left + 1233)) -gt 1280 ]; then
    fail "start-up: the window at $left $top is partly off the screen"
fi

sleep 1
expect_at "$left" 0 "never used, pointer elsewhere"

# In the top-right corner, flush with both edges (where the start-up clamp puts it on this
# screen): it tucks at the top only, where it stands.
flush=$((1280 - 1233))
xdotool windowmove "$window" "$flush" 0
expect_at "$flush" 0 "moved to the top-right corner"
xdotool mousemove 640 400  # inside
sleep 0.5
xdotool mousemove 640 795  # out again, below it
poll 5 tucked_top || fail "used and left: not tucked away at the top, at $(place)"
sleep 0.5
read -r tucked_left _ < <(place)
[ "$tucked_left" -eq "$flush" ] || fail "tucked at the top: left is $tucked_left, expected $flush (where it stood)"

xdotool mousemove 640 0  # the top row over the window
expect_at "$flush" 0 "the top edge touched"

# Flush with the right edge only: it tucks at the right and comes back from there.
xdotool mousemove 640 400
sleep 0.5
xdotool windowmove "$window" "$flush" 30
expect_at "$flush" 30 "moved below the top edge"
xdotool mousemove 10 795
tucked_right() { [ "$(place | cut -d' ' -f1)" -gt 1000 ]; }
poll 5 tucked_right || fail "left at the right edge: not tucked, at $(place)"
xdotool mousemove 1279 300
expect_at "$flush" 30 "the right edge touched"

echo "PASS: in sight until used; tucked at the top in place and at the right; brought back from both"
