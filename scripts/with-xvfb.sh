#!/usr/bin/env bash
# with-xvfb.sh SCREEN COMMAND [ARGUMENT...]
#
# Runs COMMAND on an X server of its own: an Xvfb whose screen is SCREEN (WIDTHxHEIGHTxDEPTH,
# e.g. 1920x1080x24), on a display the server itself finds free (-displayfd), so that any
# number of runs, from any number of checkouts, go side by side without a fixed number to
# collide on. COMMAND gets that DISPLAY and no session bus: DBUS_SESSION_BUS_ADDRESS=disabled:
# keeps D-Bus from autolaunching a bus for the new display, which would leave a daemon behind
# and a file in ~/.dbus/session-bus/ for every display. The server ends when COMMAND does;
# COMMAND's input, output and exit status are its own.
set -uo pipefail
if [ $# -lt 2 ] || ! [[ $1 =~ ^[1-9][0-9]*x[1-9][0-9]*x[1-9][0-9]*$ ]]; then
    echo "usage: with-xvfb.sh WIDTHxHEIGHTxDEPTH COMMAND [ARGUMENT...]" >&2
    exit 2
fi
screen=$1
shift
command -v Xvfb >/dev/null || { echo "with-xvfb.sh: Xvfb is not installed (Debian package xvfb)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/with-xvfb.XXXXXX")
xvfb=
# shellcheck disable=SC2317  # run by the traps
finish() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null
        wait "$xvfb" 2>/dev/null
    fi
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The server writes the number of the display it took to file descriptor 3 once it is ready.
# -noreset: an X server whose last client leaves resets itself and drops every connection still
# being set up at that moment, so that a program that connects just as another one (a window
# search, a check of the display) disconnects would find the display "cannot be opened".
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "$screen" 3>"$work/display" </dev/null \
    >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 300); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
done
display=$(tr -dc 0-9 <"$work/display")
if [ -z "$display" ]; then
    echo "with-xvfb.sh: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 2
fi

DISPLAY=:$display DBUS_SESSION_BUS_ADDRESS=disabled: "$@"
status=$?
exit "$status"
