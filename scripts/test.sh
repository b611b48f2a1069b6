#!/usr/bin/env bash
# Builds the calculator and runs every test, and ends with one line that sums up every suite:
# "tests: N passed, M failed". Fails when any test failed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

tests_passed=0
tests_failed=0

# add_test_counts PASSED FAILED: counts a suite's results into the summary.
add_test_counts() {
    tests_passed=$((tests_passed + $1))
    tests_failed=$((tests_failed + $2))
}

# count_ctest_log LOG SUITE: counts the results that ctest's summary line in LOG gives. A
# suite whose summary cannot be read counts as one failure.
count_ctest_log() {
    local summary=""
    [ -f "$1" ] && summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -1 || true)
    if [[ $summary =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
        add_test_counts $((BASH_REMATCH[2] - BASH_REMATCH[1])) "${BASH_REMATCH[1]}"
    else
        echo "no test summary from the tests in $2" >&2
        add_test_counts 0 1
    fi
}

# run_ctest BUILD_FOLDER [CTEST_ARGUMENTS...]: runs the tests of one build and counts them.
run_ctest() {
    local output
    output=$(mktemp)
    ctest --test-dir "$1" --output-on-failure -j "$(nproc)" "${@:2}" 2>&1 | tee "$output" || true
    count_ctest_log "$output" "$1"
    rm -f "$output"
}

# The last line of the test command, and its status.
report_tests() {
    echo "tests: $tests_passed passed, $tests_failed failed"
    [ "$tests_failed" -eq 0 ]
}

need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${BROWSER_PACKAGES[@]}"

# The web edition first (scripts/web-test.sh): its programs and tests under Node.js, and the
# calculator's page in build-web/site/, on which the everyday build's browser player then
# plays every scenario in Chromium. Its tests are counted from the log of their run; a run
# that fails before its tests have a summary counts as one failure.
rm -f build-web/ctest.log
bash scripts/web-test.sh || true
count_ctest_log build-web/ctest.log build-web

configure_and_build build
say "Running every test"
run_ctest build

# The same suite again under AddressSanitizer and UndefinedBehaviorSanitizer, where any report
# fails the test that made it. The exhaustive checks, pure arithmetic over every cent, run in
# the build above only.
export ASAN_OPTIONS=detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
configure_and_build build-sanitize -DWAGE_TAX_SANITIZE=ON
say "Running every test but the exhaustive checks under the sanitizers"
run_ctest build-sanitize -LE exhaustive

# The fuzzers, built with clang, over their seed corpora and a short search from a fixed seed.
need_packages "${FUZZ_PACKAGES[@]}"
configure_and_build build-fuzz -DWAGE_TAX_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14
say "Running the fuzzers over their corpora"
run_ctest build-fuzz

# The Windows build and its tests under Wine (scripts/windows.sh): where a Qt for Windows is
# already cached, since building it the first time takes long, or when WAGE_TAX_WINDOWS=1 asks
# for it; WAGE_TAX_WINDOWS=0 leaves it out. Its tests are counted from the log of their run; a
# run that fails before its tests have a summary counts as one failure.
if [ "${WAGE_TAX_WINDOWS:-}" = 1 ] || { [ "${WAGE_TAX_WINDOWS:-}" != 0 ] &&
    compgen -G "${XDG_CACHE_HOME:-$HOME/.cache}/wage-tax-calculator/qt-*-win64-*/.complete" >/dev/null; }; then
    rm -f build-windows/ctest.log
    bash scripts/windows.sh || true
    count_ctest_log build-windows/ctest.log build-windows
fi

report_tests
