#!/usr/bin/env bash
# Builds the calculator and runs every test: the reviewer's checks, then one suite a line at the
# bottom, each a CMake preset built and its tests run (cmake --preset, cmake --build --preset,
# ctest --preset). It prints what it is doing and what failed; the whole output of every step
# is in the log it names, in build-logs/. It ends with one line that sums up every suite,
# "tests: N passed, M failed, K skipped", names every test skipped, and fails when any test
# failed. CMAKE_BUILD_PARALLEL_LEVEL and
# CTEST_PARALLEL_LEVEL set the build's and the tests' jobs (default: one a core).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
kLogs=build-logs
tests_passed=0
tests_failed=0
tests_skipped=0

# step_progress LOG: how far a build (ninja's "[N/M]") or a test run (ctest's "N/M Test") in
# LOG has come.
step_progress() {
    local step
    step=$(grep -oE '^\[[0-9]+/[0-9]+\]|^ *[0-9]+/[0-9]+ Test' "$1" | tail -n 1 | tr -d '[] ')
    case $step in
        *Test) echo "${step%%/*} of $(echo "${step#*/}" | tr -dc 0-9) tests run" ;;
        */*) echo "${step%%/*} of ${step#*/} build steps done" ;;
        *) echo "configuring" ;;
    esac
}

# quietly LOG COMMAND...: runs COMMAND with its output in LOG, with a line of progress every
# half minute; where it fails, shows the end of LOG and names it.
quietly() {
    local log=$1
    shift
    if ! with_progress "$log" step_progress "$@"; then
        tail -n 40 "$log" | sed 's/^/    /' >&2
        echo "    failed: $*; the whole output is in $log" >&2
        return 1
    fi
}

# took SINCE: the time since SECONDS was SINCE, as "M min S s".
took() { printf '%d min %02d s' $(((SECONDS - $1) / 60)) $(((SECONDS - $1) % 60)); }

# count_tests NAME LOG SINCE: counts the results that ctest's summary in LOG gives, and shows
# the tests that failed, those skipped (ctest counts them among the passed; they are told apart
# here) and the time since SINCE. A run whose summary cannot be read counts as one failure.
count_tests() {
    local summary
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$2" | tail -n 1 || true)
    if ! [[ $summary =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
        echo "    no test summary from $1; its output is in $2" >&2
        tests_failed=$((tests_failed + 1))
        return
    fi
    local failed=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]} skipped=()
    # "The following tests did not run:", then one "\t  NUMBER - NAME (Skipped)" a line, where
    # a parameterized GoogleTest case's NAME is followed by "  # GetParam() = VALUE".
    mapfile -t skipped < <(sed -n '/^The following tests did not run:/,/^$/p' "$2" |
        sed -nE 's/^[[:space:]]+[0-9]+ - (.*) \((Skipped|Disabled)\)$/\1/p' |
        sed -E 's/[[:space:]]+# GetParam\(\) = .*$//')
    local passed=$((total - failed - ${#skipped[@]}))
    tests_passed=$((tests_passed + passed))
    tests_failed=$((tests_failed + failed))
    tests_skipped=$((tests_skipped + ${#skipped[@]}))
        say "$1: $passed passed, $failed failed, ${#skipped[@]} skipped; $(took "$3") with the build (log: $2)"
    [ "${#skipped[@]}" -eq 0 ] || printf '    skipped: %s\n' "${skipped[@]}"
    [ "$failed" -eq 0 ] || sed -n '/^The following tests FAILED:/,$p' "$2" | sed 's/^/    /' >&2
}

build_preset() { cmake --preset "$1" && cmake --build --preset "$1"; }

# suite PRESET: configures and builds the preset, runs its tests and counts them. A build that
# fails counts as one failure.
suite() {
    local log=$kLogs/$1 start=$SECONDS
    say "$1: configuring and building (log: $log.build.log)"
    if ! quietly "$log.build.log" build_preset "$1"; then
        tests_failed=$((tests_failed + 1))
        return
    fi
    say "$1: built in $(took "$start"), running the tests"
    with_progress "$log.test.log" step_progress ctest --preset "$1" || true
    count_tests "$1" "$log.test.log" "$start"
}

# check NAME COMMAND...: one of the reviewer's checks, as one test: it passes when COMMAND
# finds nothing.
check() {
    local log=$kLogs/check-$1.log
    if quietly "$log" "${@:2}"; then
        say "check $1: nothing found (log: $log)"
        tests_passed=$((tests_passed + 1))
    else
        tests_failed=$((tests_failed + 1))
    fi
}

# The project's files, committed or about to be.
project_files() { git ls-files --cached --others --exclude-standard "$@"; }
# Every shell script: by name, or by the shell its first line asks for.
shell_scripts() {
    project_files | while read -r file; do
        [ -f "$file" ] || continue
        if [[ $file == *.sh ]] || head -n 1 "$file" | grep -qE '^#!.*\b(ba)?sh\b'; then
            echo "$file"
        fi
    done
}

# The Windows build needs the Qt for Windows, built once and cached outside the clone; a build
# folder made for another Qt starts afresh.
windows_suite() {
    if ! bash scripts/windows-qt.sh --no-install; then
        tests_failed=$((tests_failed + 1))
        return
    fi
    local qt
    qt=$(realpath "${XDG_CACHE_HOME:-$HOME/.cache}/wage-tax-calculator/qt-win64")
    if [ -f build-windows/CMakeCache.txt ] && ! grep -qF "$qt/" build-windows/CMakeCache.txt; then
        rm -rf build-windows
    fi
    suite windows
}

need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}" \
    "${WINDOWS_PACKAGES[@]}" "${CHECK_PACKAGES[@]}" "${WEB_PACKAGES[@]}" "${BROWSER_PACKAGES[@]}"
rm -rf "$kLogs"
mkdir -p "$kLogs"

mapfile -t sources < <(project_files '*.cpp' '*.h')
check clang-format clang-format --dry-run --Werror "${sources[@]}"
mapfile -t scripts < <(shell_scripts)
check shellcheck shellcheck -x "${scripts[@]}"

suite web       # the page, and the rules' and window's tests under Node.js; first, so that
                # the builds below play every scenario in Chromium on the page it built
suite default   # the program and every test
suite sanitize  # again under AddressSanitizer and UndefinedBehaviorSanitizer
suite fuzz      # the fuzzers over their corpora and a short search
windows_suite   # the Windows build, tested under Wine

say "The whole test command: $(took 0)"
echo "tests: $tests_passed passed, $tests_failed failed, $tests_skipped skipped"
[ "$tests_failed" -eq 0 ]
