#!/usr/bin/env bash
# Starts the calculator as on a build server: on a private X server, with a fresh home, no
# XDG directories, no session bus and no runtime directory. While it runs, its window must
# carry the caption as its icon name; after it has ended on SIGTERM, it must have printed
# nothing and left no process (D-Bus would autolaunch a daemon that outlives it) and no file
# (in the home, or a runtime directory in the temporary folder). What it tells the window manager
# must give its title bar a minimize box and a close box but no maximize box. Then once more inside a
# session with a bus of its own: there the program must still connect to the bus, which the
# desktop's accessibility goes through.
#
#   clean_start_test.sh PROGRAM CAPTION
set -uo pipefail
program=$1
caption=$2

for tool in Xvfb xwininfo xprop dbus-run-session dbus-send; do
    command -v "$tool" >/dev/null || {
        echo "SKIP: $tool is not installed (Debian packages xvfb, x11-utils, dbus-daemon, dbus-bin)"
        exit 77
    }
done

work=$(mktemp -d)
home=$work/home
mkdir -p "$home" "$work/tmp"
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}
# Whatever the program left running has the fresh home in its environment.
leftovers() {
    local environ
    for environ in /proc/[0-9]*/environ; do
        { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "HOME=$home" &&
            basename "$(dirname "$environ")"
    done
}
xvfb=
# shellcheck disable=SC2317  # called by the trap below
cleanup() {
    local pid
    for pid in $(leftovers) $xvfb; do kill "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

# Runs on the X server: start, wait for the window, read its icon names, end on SIGTERM.
cat >"$work/session.sh" <<'SESSION'
"$PROGRAM" 2>"$WORK/stderr" &
pid=$!
window=
for _ in $(seq 100); do
    window=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$CAPTION\"" | awk '{print $1; exit}')
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] && xprop -id "$window" WM_ICON_NAME _NET_WM_ICON_NAME _MOTIF_WM_HINTS >"$WORK/icon-names"
sleep 0.5  # time for the accessibility bridge and the menus to reach for a bus
kill -TERM "$pid"
wait "$pid"
echo "$?" >"$WORK/status"
dbus-run-session -- bash "$WORK/with_bus.sh" 2>"$WORK/bus.log"
SESSION

# Runs inside a session with a bus: whether one of the bus's connections is the program's.
cat >"$work/with_bus.sh" <<'WITH_BUS'
"$PROGRAM" 2>>"$WORK/stderr" &
pid=$!
bus() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        "org.freedesktop.DBus.$1" "${@:2}" 2>/dev/null
}
for _ in $(seq 50); do
    for name in $(bus ListNames | grep -o '":[0-9.]*"' | tr -d '"'); do
        bus GetConnectionUnixProcessID "string:$name" | grep -qw "uint32 $pid" &&
            echo "$name" >"$WORK/bus-connection"
    done
    [ -s "$WORK/bus-connection" ] && break
    sleep 0.1
done
kill -TERM "$pid"
wait "$pid"
WITH_BUS

# The X server picks a free display itself and names it on file descriptor 3. It does not reset
# when its last client leaves (-noreset): a reset drops the connections being set up at that
# moment, and the window search's clients come and go while the program connects.
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || {
    echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")"
    exit 1
}
env -i PATH="$PATH" HOME="$home" TMPDIR="$work/tmp" LANG=C.UTF-8 DISPLAY=":$(cat "$work/display")" \
    WORK="$work" PROGRAM="$program" CAPTION="$caption" bash "$work/session.sh"

[ "$(cat "$work/status" 2>/dev/null)" = 143 ] || fail "the program did not end on SIGTERM"
[ -s "$work/icon-names" ] || fail "no window called $caption appeared"
for name in WM_ICON_NAME _NET_WM_ICON_NAME; do
    if ! grep -F "$name(" "$work/icon-names" | grep -qF "\"$caption\""; then
        fail "$name is not the caption: $(grep -F "$name" "$work/icon-names")"
    fi
done
# The Motif hints, as window managers read them: flags, functions, decorations. The functions
# the window manager offers (minimize 8, maximize 16, close 32) and the boxes it draws on the
# title bar (minimize 32, maximize 64).
if [[ $(grep -F '_MOTIF_WM_HINTS(' "$work/icon-names") =~ =\ (0x[0-9a-f]+),\ (0x[0-9a-f]+),\ (0x[0-9a-f]+) ]]; then
    functions=${BASH_REMATCH[2]} decorations=${BASH_REMATCH[3]}
    if ((!(functions & 8) || (functions & 16) || !(functions & 32))); then
        fail "the window manager may not minimize and close the window, or may maximize it: functions $functions"
    fi
    if ((!(decorations & 32) || (decorations & 64))); then
        fail "the title bar lacks a minimize box or has a maximize box: decorations $decorations"
    fi
else
    fail "no Motif hints on the window: $(cat "$work/icon-names")"
fi
[ -s "$work/bus-connection" ] || fail "the program did not connect to the session's bus"
[ ! -s "$work/stderr" ] || fail "the program printed: $(cat "$work/stderr")"
sleep 0.5
running=$(leftovers)
[ -z "$running" ] || fail "left running: $(ps -o pid=,args= -p "${running//$'\n'/,}")"
files=$(find "$home" "$work/tmp" -mindepth 1)
[ -z "$files" ] || fail "left files: $files"

[ "$failed" -eq 0 ] && echo "started and ended clean"
exit "$failed"
