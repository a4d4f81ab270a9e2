#!/usr/bin/env bash
# Builds everything and runs every test: once in a normal build, then once more
# under AddressSanitizer + UBSan (the window's tests too, offscreen); then the core
# tests under ThreadSanitizer, a link-time one-definition-rule check and a short run of
# every fuzz target over its seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DTARNELO_SANITIZE=ON -DTARNELO_BENCH=OFF
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs"

# --- ThreadSanitizer: the core tests (net, engine, results) once more, in build-tsan/.
./scripts/test-tsan.sh

# --- One-definition rule: both programs linked with LTO, where g++ compares every
# definition of a name across files; two different ones fail the build (build-odr/).
cmake -S . -B build-odr -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTARNELO_ODR_CHECK=ON -DTARNELO_BENCH=OFF
cmake --build build-odr -j"$jobs" --target tarnelo tarnelo-cli

# --- Fuzzing: each libFuzzer target a few seconds over its seed corpus (build-fuzz/).
FUZZ_SECONDS=${FUZZ_SECONDS:-6} ./scripts/fuzz.sh

# Windows: tarnelo-cli, tracking-sim and the core and end-to-end tests cross-built with
# mingw-w64 and run under Wine in a Chinese and an English locale; the portable zip.
./scripts/windows-test.sh
