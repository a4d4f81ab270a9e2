#!/usr/bin/env bash
# Builds everything and runs every test: once in a normal build, then once more
# under AddressSanitizer + UBSan (the window's tests too, offscreen).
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

# Windows: tarnelo-cli, tracking-sim and the core and end-to-end tests cross-built with
# mingw-w64 and run under Wine in a Chinese and an English locale; the portable zip.
./scripts/windows-test.sh
