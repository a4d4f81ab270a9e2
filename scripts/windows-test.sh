#!/usr/bin/env bash
# The Windows part of the test command: cross-builds the window (tarnelo.exe, against the
# static Qt that scripts/windows-deps.sh builds once per machine), the core, tarnelo-cli,
# tracking-sim and their tests with mingw-w64 into build-mingw/, runs the tests under Wine once as a
# Chinese Windows (LC_ALL=zh_CN.UTF-8, ANSI code page 936) and once with C.UTF-8, and
# packs the portable Windows zip. The Linux build in build/ (made when missing) is the
# reference for the end-to-end comparison.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/common.sh
./scripts/setup-windows.sh

jobs=${TARNELO_JOBS:-$(nproc)}
cache=${TARNELO_WIN_CACHE:-$HOME/.cache/tarnelo-win}
export TARNELO_WIN_CACHE=$cache TARNELO_JOBS=$jobs
prefix=$(./scripts/windows-deps.sh | tail -1)

# Linux programs to compare with.
if [ ! -x build/src/cli/tarnelo-cli ] || [ ! -x build/tools/tracking-sim/tracking-sim ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cmake_launcher[@]}" >/dev/null
    cmake --build build -j"$jobs" --target tarnelo-cli tracking-sim
fi

# Wine keeps its own prefix in the cache; a persistent wineserver saves a start per test.
export WINEPREFIX=${WINEPREFIX:-$cache/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
unset DISPLAY
# `wineserver -k` only asks the old server to go: wait until it has, or the new persistent
# server and the first tests may meet a server on its way out.
start_wine() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    mkdir -p "$WINEPREFIX"
    wineserver -p
    wine cmd /c exit >/dev/null 2>&1
}
trap 'wineserver -k 2>/dev/null || true' EXIT
LC_ALL=zh_CN.UTF-8 start_wine

# TARNELO_WINDOWS_QT=0: the core, tarnelo-cli and tracking-sim only, without Qt and the window.
window=ON
if [ "${TARNELO_WINDOWS_QT:-1}" = 0 ]; then
    window=OFF
    echo "windows-test: without the window (TARNELO_WINDOWS_QT=0)" >&2
fi
cmake -S . -B build-mingw -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=Release "${cmake_launcher[@]}" -DTARNELO_BENCH=OFF -DTARNELO_GUI=$window \
      -DTARNELO_WIN_DEPS="$prefix" \
      -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
      -DTARNELO_LINUX_BUILD_DIR="$root/build" >/dev/null
LC_ALL=zh_CN.UTF-8 cmake --build build-mingw -j"$jobs"

# Tests that cannot pass under Wine are listed with their reasons in tests/CMakeLists.txt.
skip=()
if [ -s build-mingw/tests-not-under-wine.txt ]; then
    skip=(-E "$(cat build-mingw/tests-not-under-wine.txt)")
fi
# A test program that Wine failed to start (seen once on a fresh machine: no output at all,
# 0.03 s) says nothing about the program; failed tests run once more, and say so, and a
# test that fails twice fails the command.
wine_ctest() {
    ctest --test-dir build-mingw --output-on-failure -j"$jobs" "${skip[@]}" "$@" && return 0
    echo "windows-test: running the failed tests once more" >&2
    ctest --test-dir build-mingw --output-on-failure --rerun-failed "${skip[@]}" "$@"
}
# Every test as a Chinese Windows (code page 936); with C.UTF-8 (code page 1252) only those
# whose outcome depends on the code page: the console, the command line and the list text.
echo "== Windows tests under Wine, LC_ALL=zh_CN.UTF-8" >&2
LC_ALL=zh_CN.UTF-8 start_wine
LC_ALL=zh_CN.UTF-8 wine_ctest
stage_done "windows tests, zh_CN"
echo "== Windows console and text tests under Wine, LC_ALL=C.UTF-8" >&2
LC_ALL=C.UTF-8 start_wine
LC_ALL=C.UTF-8 wine_ctest -R 'WineConsole|CliConsole|CliTest|Gb18030|ListText'
stage_done "windows tests, C.UTF-8"

# The zip is for users, whose program is the window: none is made without it.
if [ "$window" = ON ]; then
    (cd build-mingw && cpack -G ZIP >/dev/null && ls -1 ./*.zip)
fi
