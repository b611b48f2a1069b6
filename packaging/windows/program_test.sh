#!/usr/bin/env bash
# program_test.sh WINE_RUN DESKTOP PROGRAM SCREENSHOT CAPTION
#
# The Windows program under Wine, on the tests' Wine desktop DESKTOP (scripts/wine-desktop.sh:
# its prefix and the display of its X server), seen and driven from outside as a user would, with the keyboard only (no pixel positions): its window maps with its title;
# Tab to the deduction standard, Alt+Down opens its list, Home and Return choose "0", Shift+Tab
# goes back to the green box, and 36000 is typed there (SCREENSHOT then shows the window, which
# must be drawn there, not left black; the texts it shows are checked inside the process by
# app_tests and real-window-script); Alt goes
# to the menu bar, Down opens 文件 on its 退出 and Return chooses it, which must end the
# program with status 0. Then once more, with F10 in place of Alt.
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: program_test.sh WINE_RUN DESKTOP PROGRAM SCREENSHOT CAPTION" >&2; exit 2; }
wine_run=$1 desktop=$2 program=$3 screenshot=$4 kTitle=$5
DISPLAY=:$(cat "$desktop/display")
# The window's title is Chinese: read and matched in UTF-8, as Wine writes it.
export DISPLAY LC_ALL=C.UTF-8

fail() {
    echo "program_test: $*" >&2
    exit 1
}

pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true' EXIT

# start: starts the program and waits for its window, which it leaves focused in $window.
start() {
    WAGE_TAX_WINE_TIMEOUT=120 "$wine_run" "$desktop" "$program" </dev/null &
    pid=$!
    # Another program's window on the desktop may vanish while xdotool looks at it, which ends
    # that search with an X error: the search is made again, every half second, for a minute.
    window=
    local tries
    for ((tries = 0; tries < 120; tries++)); do
        window=$(xdotool search --onlyvisible --name "^${kTitle}\$" 2>/dev/null | head -n1 || true)
        [ -z "$window" ] || break
        sleep 0.5
    done
    [ -n "$window" ] || fail "no window titled ${kTitle} mapped within 60 seconds"
    [ "$(xdotool getwindowname "$window")" = "$kTitle" ] || fail "the window's title is wrong"
    xdotool windowfocus --sync "$window"
    sleep 1
}

# quit_by KEY: KEY, then Down and Return, must choose 退出 and end the program with status 0.
quit_by() {
    # A busy machine may open the menu after Down has come: then close what is open and try
    # again, three times at most.
    for _ in 1 2 3; do
        xdotool windowfocus "$window" 2>/dev/null || true
        xdotool key --delay 300 "$1" Down Return
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break 2
            sleep 0.1
        done
        xdotool key --delay 200 Escape Escape
    done
    kill -0 "$pid" 2>/dev/null && fail "$1, Down, Return did not end the program within 30 seconds"
    local status=0
    wait "$pid" || status=$?
    pid=
    [ "$status" -eq 0 ] || fail "the program ended with status $status after $1, Down, Return"
}

start
xdotool key --delay 150 Tab alt+Down Home Return shift+Tab
xdotool type --delay 150 36000
sleep 1
import -window "$window" "$screenshot"
# A drawn window has its grey face, the green box, the logo and text: many colours, and light
# on the whole. A window that was never painted is one colour, black.
colours=$(identify -format '%k' "$screenshot")
lightness=$(convert "$screenshot" -colorspace Gray -format '%[fx:int(100*mean)]' info:)
if [ "$colours" -lt 16 ] || [ "$lightness" -lt 30 ]; then
    fail "the screenshot $screenshot does not show the window: $colours colours, $lightness% light"
fi
quit_by alt

start
quit_by F10
trap - EXIT
echo "program_test: the window mapped as ${kTitle}, took the keys, and 退出 ended it with status 0," \
    "reached by Alt and by F10"
