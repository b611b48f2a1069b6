#!/usr/bin/env bash
# Builds the calculator and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
configure_and_build build
say "Running every test"
ctest --test-dir build --output-on-failure -j "$(nproc)"

# The same suite again under AddressSanitizer and UndefinedBehaviorSanitizer, where any report
# fails the test that made it. The exhaustive checks, pure arithmetic over every cent, run in
# the build above only.
export ASAN_OPTIONS=detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
configure_and_build build-sanitize -DWAGE_TAX_SANITIZE=ON
say "Running every test but the exhaustive checks under the sanitizers"
ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)" -LE exhaustive

# The fuzzers, built with clang, over their seed corpora and a short search from a fixed seed.
need_packages "${FUZZ_PACKAGES[@]}"
configure_and_build build-fuzz -DWAGE_TAX_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14
say "Running the fuzzers over their corpora"
ctest --test-dir build-fuzz --output-on-failure -j "$(nproc)"

# The Windows build and its tests under Wine (scripts/windows.sh): where a Qt for Windows is
# already cached, since building it the first time takes long, or when WAGE_TAX_WINDOWS=1 asks
# for it; WAGE_TAX_WINDOWS=0 leaves it out.
if [ "${WAGE_TAX_WINDOWS:-}" = 1 ] || { [ "${WAGE_TAX_WINDOWS:-}" != 0 ] &&
    compgen -G "${XDG_CACHE_HOME:-$HOME/.cache}/wage-tax-calculator/qt-*-win64-*/.complete" >/dev/null; }; then
    bash scripts/windows.sh
fi
