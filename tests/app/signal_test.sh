#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end the calculator as 退出 does, at any moment: each signal is
# sent at many moments of start-up (from at once to well after the window has mapped), and
# once more while a menu is open and while a message box is open. Every time the program must
# end by that signal (a shell sees 128 + its number), print nothing, and leave nothing in its
# home or in the temporary folder, where it makes a private runtime folder when the session
# names none (unless the user's /run/user/UID is there).
#
#   signal_test.sh PROGRAM
set -uo pipefail
program=$1

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

work=$(mktemp -d)
xvfb=
pid=
# shellcheck disable=SC2317 # run by the trap
cleanup() {
    [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home" "$work/tmp"
failed=0
runs=0
fail() {
    echo "FAIL: $*"
    failed=1
}

Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x800x24 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
display=":$(cat "$work/display")"

# Started as from a terminal or a desktop, with the three signals at their default actions: a
# script's shell would have the program ignore SIGINT, which the program then respects.
start() {
    env --default-signal=HUP,INT,TERM -i PATH="$PATH" HOME="$work/home" TMPDIR="$work/tmp" \
        LANG=C.UTF-8 DISPLAY="$display" "$program" 2>"$work/stderr" &
    pid=$!
    # The shell starts a background job with SIGINT ignored, and env resets it only just
    # before it becomes the program: a signal sent before then is lost, and the program would
    # never see it. "At once" is therefore the moment the process is the program.
    local target
    target=$(readlink -f "$program")
    for _ in $(seq 200); do
        [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$target" ] && break
        sleep 0.01
    done
}

# The calculator's window, once mapped, with the keyboard focus, as a window manager gives it.
focus_window() {
    local window
    window=$(DISPLAY=$display timeout 20 xdotool search --sync --onlyvisible --pid "$pid" |
        head -n1)
    [ -n "$window" ] || return 1
    DISPLAY=$display xdotool windowfocus "$window"
    sleep 0.3
}

# finish SIGNAL WHEN: sends SIGNAL, waits for the program and checks how it ended.
finish() {
    local signal=$1 when=$2 status=0 number
    number=$(kill -l "$signal")
    runs=$((runs + 1))
    kill -s "$signal" "$pid" 2>/dev/null
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then
        fail "SIG$signal $when did not end the program within 5 seconds"
        kill -KILL "$pid"
    fi
    wait "$pid" || status=$?
    pid=
    [ "$status" -eq $((128 + number)) ] ||
        fail "SIG$signal $when: the program ended with status $status, not $((128 + number))"
    [ ! -s "$work/stderr" ] || fail "SIG$signal $when: the program printed $(cat "$work/stderr")"
    local left
    left=$(find "$work/home" "$work/tmp" -mindepth 1 | head -n3)
    [ -z "$left" ] || fail "SIG$signal $when left $left"
    rm -rf "${work:?}/home/"* "${work:?}/tmp/"*
}

for signal in TERM INT HUP; do
    for delay in 0 0.002 0.005 0.01 0.015 0.02 0.025 0.03 0.035 0.04 0.045 0.06 0.08 0.12 0.2 \
        0.5 1; do
        start
        sleep "$delay"
        finish "$signal" "${delay}s after start"
    done
    start
    focus_window || fail "no window mapped"
    DISPLAY=$display xdotool key F10
    sleep 0.3
    finish "$signal" "with the 文件 menu open"
    start
    focus_window || fail "no window mapped"
    DISPLAY=$display xdotool key --delay 200 F10 Right Down Return
    sleep 0.5
    finish "$signal" "with a message box open"
done

[ "$failed" -eq 0 ] && echo "$runs signals sent at every moment: each ended the program by it and left nothing"
exit "$failed"
