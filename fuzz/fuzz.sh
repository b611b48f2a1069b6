#!/usr/bin/env bash
# Builds the fuzzers and runs them all at once for as long as you like:
#   bash fuzz/fuzz.sh [SECONDS [PROCESSES]]
# SECONDS defaults to 600; each fuzzer runs on PROCESSES processes (default: half the cores).
# New inputs collect in build-fuzz/found/NAME (add the ones worth keeping to fuzz/corpus/NAME),
# a failing input is saved as build-fuzz/crashes/NAME-..., and each fuzzer's log is
# build-fuzz/NAME.log.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

seconds=${1:-600}
processes=${2:-$(( ($(nproc) + 1) / 2 ))}

need_packages "${FUZZ_PACKAGES[@]}"
say "Configuring and building the fuzzers in build-fuzz/"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

pids=()
for name in amounts window scenario; do
    mkdir -p "build-fuzz/found/$name" build-fuzz/crashes
    dictionary=()
    [ -f "fuzz/$name.dict" ] && dictionary=("-dict=fuzz/$name.dict")
    say "Fuzzing $name for $seconds s on $processes processes (log: build-fuzz/$name.log)"
    "build-fuzz/fuzz/fuzz_$name" -fork="$processes" -max_total_time="$seconds" -timeout=20 \
        "${dictionary[@]}" -artifact_prefix="build-fuzz/crashes/$name-" \
        "build-fuzz/found/$name" "fuzz/corpus/$name" >"build-fuzz/$name.log" 2>&1 &
    pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
for name in amounts window scenario; do
    say "$name: $(grep -E '^#[0-9]+' "build-fuzz/$name.log" | tail -n 1)"
done
exit $status
