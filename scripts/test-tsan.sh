#!/usr/bin/env bash
# Builds the core (no window) with ThreadSanitizer into build-tsan/ and runs the net,
# engine and results tests there; a reported data race fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

jobs=$(nproc)
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cmake_launcher[@]}" \
      -DTARNELO_TSAN=ON -DTARNELO_GUI=OFF -DTARNELO_BENCH=OFF
cmake --build build-tsan -j"$jobs" --target tarnelo_net_tests tarnelo_engine_tests tarnelo_results_tests

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
for folder in net engine results; do
    echo "== ThreadSanitizer: $folder tests" >&2
    "build-tsan/tests/tarnelo_${folder}_tests" --gtest_brief=1
done
