#!/usr/bin/env bash
# Builds everything and runs every test: once in a normal build, then once more
# under AddressSanitizer + UBSan (the window's tests too, offscreen); then the core
# tests under ThreadSanitizer, a link-time one-definition-rule check and a short run of
# every fuzz target over its seeds; last the Windows build under Wine. Each stage prints its
# time when it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
./scripts/setup.sh
./scripts/setup-windows.sh
stage_done "set-up"

jobs=$(nproc)
# The window for Windows needs Qt for Windows, built from Debian's source once per machine
# (about 35 minutes of two cores, in the background below). TARNELO_WINDOWS_QT=0 leaves Qt
# and the window out of the Windows stage (the core, tarnelo-cli and tracking-sim only).
export TARNELO_WINDOWS_QT=${TARNELO_WINDOWS_QT:-1}
# The Windows libraries (Qt for Windows the longest, once per machine) build in the
# background from the start, beside the Linux stages, and are waited for before the
# Windows stage. Its own session, so that it can be stopped as a group; note that on a
# kernel that groups the scheduling by session (autogroup) the nice value only orders it
# among its own processes, so it shares the processors with the Linux stages evenly.
win_deps_log=$(mktemp)
TARNELO_JOBS=$jobs setsid nice -n 19 ./scripts/windows-deps.sh >"$win_deps_log" 2>&1 &
win_deps=$!
# A failed stage ends the script: the background build (its own process group) goes too.
trap 'kill -- -"$win_deps" 2>/dev/null || true; rm -f "$win_deps_log"' EXIT

# The benchmarks are not run here, so they are not built either (TARNELO_BENCH=OFF).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cmake_launcher[@]}" \
      -DTARNELO_BENCH=OFF
cmake --build build -j"$jobs"
stage_done "build"
ctest --test-dir build --output-on-failure -j"$jobs"
stage_done "tests"

# The sanitizer pass leaves out the checks that read files back with programs we did not
# write (xlrd, LibreOffice, dpkg): they test the file, which the first pass already did.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug "${cmake_launcher[@]}" \
      -DTARNELO_SANITIZE=ON -DTARNELO_BENCH=OFF
cmake --build build-asan -j"$jobs"
stage_done "sanitizer build"
ctest --test-dir build-asan --output-on-failure -j"$jobs" -E 'LibreOffice|Xlrd|Openpyxl|DebPackage'
stage_done "sanitizer tests"

# --- ThreadSanitizer: the core tests (net, engine, results) once more, in build-tsan/.
./scripts/test-tsan.sh
stage_done "thread sanitizer"

# --- One-definition rule: both programs linked with LTO, where g++ compares every
# definition of a name across files; two different ones fail the build (build-odr/).
cmake -S . -B build-odr -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cmake_launcher[@]}" \
      -DTARNELO_ODR_CHECK=ON -DTARNELO_BENCH=OFF
cmake --build build-odr -j"$jobs" --target tarnelo tarnelo-cli
stage_done "one-definition-rule link"

# --- Fuzzing: each libFuzzer target a few seconds over its seed corpus (build-fuzz/).
FUZZ_SECONDS=${FUZZ_SECONDS:-6} ./scripts/fuzz.sh
stage_done "fuzzing"

# Windows: the window, tarnelo-cli and tracking-sim (without the window when
# TARNELO_WINDOWS_QT=0) and their tests cross-built with mingw-w64 and run under Wine in a
# Chinese and an English locale; the portable zip.
if ! wait "$win_deps"; then
    cat "$win_deps_log" >&2
    echo "test: building the Windows libraries failed" >&2
    exit 1
fi
trap - EXIT
cat "$win_deps_log" >&2
rm -f "$win_deps_log"
stage_done "windows libraries (waited for)"
./scripts/windows-test.sh
stage_done "windows"
