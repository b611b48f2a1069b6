#!/usr/bin/env bash
# Builds the web edition's WebAssembly programs (CMake preset web, in build-web/: the tax
# rules, the window logic, their tests and calculator-script, compiled by emscripten) and runs
# their tests under Node.js with CTest: the rules' and the window's tests, the exhaustive
# checks in shards, and every scenario played by calculator-script. CTest's output is kept in
# build-web/ctest.log; the script ends with CTest's summary line ("100% tests passed, 0 tests
# failed out of N") and fails when a test failed or the build did. WAGE_TAX_JOBS=N runs N
# compilers and N tests at a time (the number of processors otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

need_packages "${BUILD_PACKAGES[@]}" "${WEB_PACKAGES[@]}"

# The configure and build output goes to a log, shown only when that step fails.
log=$(mktemp "${TMPDIR:-/tmp}/wage-tax-web.XXXXXX.log")
run_logged() {
    if ! "$@" >"$log" 2>&1; then
        cat "$log" >&2
        echo "$* failed; its output is also in $log" >&2
        exit 1
    fi
}
say "Configuring the web edition with emscripten into build-web/"
run_logged cmake --preset web
say "Building in build-web/"
run_logged cmake --build --preset web --parallel "${WAGE_TAX_JOBS:-$(nproc)}"
rm -f "$log"

say "Running the web edition's tests under Node.js"
status=0
ctest --preset web --parallel "${WAGE_TAX_JOBS:-$(nproc)}" >build-web/ctest.log 2>&1 || status=$?
# All of CTest's output where a test failed (the failures' output is in it), and always its
# summary as the last line.
[ "$status" -eq 0 ] || cat build-web/ctest.log
grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' build-web/ctest.log ||
    echo "no test summary: see build-web/ctest.log" >&2
exit "$status"
