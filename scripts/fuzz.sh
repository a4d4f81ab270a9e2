#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/) and runs each over its committed
# seed corpus in fuzz/corpus/<target>/ for a while: FUZZ_SECONDS each (default 6).
#   FUZZ_SECONDS=3600 ./scripts/fuzz.sh                   long run of every target
#   FUZZ_SECONDS=600 ./scripts/fuzz.sh fuzz_regex_object  one target
# New inputs go to build-fuzz/corpus/<target>/ (the committed seeds stay as they are);
# an input that breaks a target is saved as build-fuzz/artifacts/<target>-crash-...
# and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

seconds=${FUZZ_SECONDS:-6}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(fuzz_regex_object fuzz_url_cookies fuzz_feed_value fuzz_gb18030_round_trip
             fuzz_list_edit_save fuzz_detail_row_state fuzz_xls_writer fuzz_setting_values
             fuzz_carrier_detection fuzz_results_reader)
fi

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      "${cmake_launcher[@]}" -DTARNELO_FUZZ=ON -DTARNELO_GUI=OFF -DTARNELO_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"

mkdir -p build-fuzz/artifacts
for target in "${targets[@]}"; do
    mkdir -p "build-fuzz/corpus/$target"
    echo "== $target: ${seconds} s" >&2
    log="build-fuzz/artifacts/$target.log"
    status=0
    "build-fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="build-fuzz/artifacts/$target-" \
        "build-fuzz/corpus/$target" "fuzz/corpus/$target" >"$log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        tail -n 40 "$log" >&2
        echo "$target failed (exit $status); the input is in build-fuzz/artifacts/" >&2
        exit 1
    fi
    grep -E '^Done [0-9]+ runs' "$log" >&2 || true
done
