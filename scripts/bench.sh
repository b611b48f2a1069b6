#!/usr/bin/env bash
# Builds the benchmarks and runs them all: the tax rules and the headless window's handlers
# (Google Benchmark), a key release and a long paste on the real widgets (offscreen), and
# the calculator's start-up against the reference window on a private Xvfb. Each writes its
# figures as JSON into build-bench/results/, and bench/summarize ends with them against their
# targets.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

need_packages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}" "${BROWSER_PACKAGES[@]}"
configure_and_build build-bench -DWAGE_TAX_BUILD_BENCH=ON
results=build-bench/results
rm -rf "$results"
mkdir -p "$results"

# Five repetitions of each benchmark, interleaved at random so that a busy spell of the
# machine falls on many benchmarks a little rather than on one; the console shows their
# medians and the fits.
google_benchmark() {
    "build-bench/bench/$1" --benchmark_repetitions=5 --benchmark_min_time=0.1 \
        --benchmark_enable_random_interleaving=true \
        --benchmark_display_aggregates_only=true \
        --benchmark_out="$results/$2.json" --benchmark_out_format=json |
        grep -Ev '_(mean|stddev|cv) '
}
say "The tax rules, one call each (medians of 5 repetitions)"
google_benchmark rules_bench rules
say "The window's handlers on the headless platform (medians of 5 repetitions)"
google_benchmark window_bench window
say "Key releases and a paste in Text1 on the real widgets, offscreen platform"
build-bench/bench/key-release-bench "$results/key_release.json"
say "Start-up: the calculator against the reference window, on a private Xvfb"
bench/startup --build build-bench --json "$results/startup.json"
# The page, where the web build has made it (bash scripts/web.sh, or cmake --preset web and
# cmake --build --preset web --target site), and where the browser player was built.
if [ -f build-web/site/index.html ] && [ -f build-bench/scenario/players/browser/driver/page_bench.mjs ]; then
    say "The page in headless Chromium: cold loads, and key releases in Text1 to the repaint"
    node build-bench/scenario/players/browser/driver/page_bench.mjs build-web/site "$(command -v chromium)" \
        "$results/page.json"
else
    say "No figures of the page: build it first (bash scripts/web.sh)"
fi
say "Figures against their targets ($(nproc) cores, $(date -u +%Y-%m-%d))"
bench/summarize "$results"
