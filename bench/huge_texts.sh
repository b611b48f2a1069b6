#!/usr/bin/env bash
# Huge texts on every player: a story sets, pastes or types a text of millions of characters
# into Text1 (an amount the rules read to its end: "420000." and then zeros), a few keys are
# typed after it, and the state is printed. Each story runs once on each player, timed with
# /usr/bin/time: its wall time, and the peak resident memory of the player's largest process;
# for the page also the peak of Chromium's renderer, sampled while it runs.
#
#     bench/huge_texts.sh [--build DIR] [--bench-build DIR]
#                         [--players "headless real x11 page bare-qt bare-page"]
#                         [--sizes "1000000 10000000"] [--typed-sizes "1000 10000"]
#                         [--limit SECONDS]
#
# The players: headless (calculator-script), real (real-window-script on Qt's offscreen
# platform), x11 (the same on an Xvfb of its own, scripts/with-xvfb.sh), page (browser-script,
# the page in headless Chromium); and the toolkits' own floor beside them: bare-qt, a bare
# QLineEdit in Text1's font given the same input as the real window's player gives
# (bench/bare_line_edit.cpp, built in a build of the benchmarks: --bench-build, default
# build-bench, configured with -DWAGE_TAX_BUILD_BENCH=ON), and bare-page, a bare page of one
# <input> given the same input as the browser player gives (bench/bare_fields.mjs). The story
# "print" alone is each player's start and end, the part of every figure that no text costs.
#
# A text typed a character at a time is read by the calculator after every key, so typing
# costs the square of its length on every player; --typed-sizes keeps those stories small.
# A run that takes longer than --limit is stopped and shown as such. The figures are printed
# as a table, one line a run: player, story, characters, seconds, peak MB.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
bench_build="build-bench"
players="headless real x11 page bare-qt bare-page"
sizes="1000000 10000000"
typed_sizes="1000 10000"
limit=120
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build=$2; shift 2 ;;
        --bench-build) bench_build=$2; shift 2 ;;
        --players) players=$2; shift 2 ;;
        --sizes) sizes=$2; shift 2 ;;
        --typed-sizes) typed_sizes=$2; shift 2 ;;
        --limit) limit=$2; shift 2 ;;
        *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The bare page's script runs beside the browser player's library and its start of Chromium.
driver=$build/scenario/players/browser/driver
mkdir "$scratch/bare"
cp bench/bare_fields.mjs "$scratch/bare/"
if [ -d "$driver/node_modules" ]; then
    ln -s "$(realpath "$driver/node_modules")" "$scratch/bare/node_modules"
    ln -s "$(realpath "$driver/chromium.mjs")" "$scratch/bare/chromium.mjs"
fi

# The player's command for a name, a story's name and a length: the players of the scenario
# language read the story on their input; the bare ones are told the story's name.
player_command() {
    case "$1" in
        headless) echo "$build/players/calculator-script" ;;
        real) echo "env QT_QPA_PLATFORM=offscreen $build/players/real-window-script" ;;
        x11) echo "bash scripts/with-xvfb.sh 1920x1080x24 $build/players/real-window-script" ;;
        page) echo "$build/players/browser-script" ;;
        bare-qt) echo "env QT_QPA_PLATFORM=offscreen $bench_build/bench/bare-line-edit $2 $3" ;;
        bare-page) echo "node $scratch/bare/bare_fields.mjs $(command -v chromium) $2 $3" ;;
        *) echo "unknown player: $1" >&2; return 2 ;;
    esac
}

# The story for a name and a length: the huge text is "420000." and zeros up to the length.
story() {
    local name=$1 length=$2
    local text="420000.@repeat $((length - 7)) 0@"
    case "$name" in
        set) printf 'set Text1 %s\n' "$text" ;;
        paste) printf 'paste Text1 %s\n' "$text" ;;
        set+keys) printf 'set Text1 %s\ntype Text1 123\nbackspace Text1 2\n' "$text" ;;
        paste+keys) printf 'paste Text1 %s\ntype Text1 123\nbackspace Text1 2\n' "$text" ;;
        set+print) printf 'set Text1 %s\nprint\n' "$text" ;;
        print) printf 'print\n' ;;
        type) printf 'type Text1 %s\n' "$text" ;;
    esac
}

# The processes under a process, itself first.
descendants() {
    local child
    echo "$1"
    for child in $(pgrep -P "$1"); do
        descendants "$child"
    done
}

# The highest peak resident memory (kB) of a Chromium renderer under a process, sampled
# until the process ends: a renderer's peak is lost when it exits, so it is read while it
# runs. Written to $scratch/renderer.
watch_renderers() {
    local root=$1 peak=0 pid kilobytes
    while kill -0 "$root" 2>/dev/null; do
        for pid in $(descendants "$root"); do
            if { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | grep -q -- '--type=renderer'; then
                kilobytes=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
                if [ -n "$kilobytes" ] && [ "$kilobytes" -gt "$peak" ]; then
                    peak=$kilobytes
                fi
            fi
        done
        echo "$peak" >"$scratch/renderer"
        sleep 0.1
    done
}

run() {
    local player=$1 name=$2 length=$3
    local command
    command=$(player_command "$player" "$name" "$length")
    story "$name" "$length" >"$scratch/story"
    rm -f "$scratch/time" "$scratch/renderer"
    # shellcheck disable=SC2086 # the player's command is words
    timeout "$limit" /usr/bin/time -f '%e %M' -o "$scratch/time" $command \
        <"$scratch/story" >"$scratch/out" 2>"$scratch/err" &
    local runner=$!
    if [ "$player" = page ] || [ "$player" = bare-page ]; then
        watch_renderers "$runner" &
    fi
    local status=0
    wait "$runner" || status=$?
    wait
    local figures renderer=""
    if [ -s "$scratch/renderer" ]; then
        renderer=" renderer $(($(cat "$scratch/renderer") / 1024))"
    fi
    if [ "$status" -eq 0 ]; then
        read -r seconds kilobytes <"$scratch/time"
        figures="$seconds $((kilobytes / 1024))$renderer"
    elif [ "$status" -eq 124 ]; then
        figures="over-${limit}s -"
    else
        figures="failed($(head -c 80 "$scratch/err" | tr '\n' ' ')) -"
    fi
    printf '%-9s %-11s %9s %s\n' "$player" "$name" "$length" "$figures"
}

printf '%-9s %-11s %9s %s\n' player story chars "seconds peak-MB (page: and its renderer's)"
for player in $players; do
    if [ "$player" = bare-qt ] && ! [ -x "$bench_build/bench/bare-line-edit" ]; then
        printf '%-9s not built: configure %s with -DWAGE_TAX_BUILD_BENCH=ON\n' "$player" "$bench_build"
        continue
    fi
    run "$player" print 0
    for length in $sizes; do
        for name in set paste set+keys paste+keys set+print; do
            run "$player" "$name" "$length"
        done
    done
    for length in $typed_sizes; do
        run "$player" type "$length"
    done
done
