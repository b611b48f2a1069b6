#!/usr/bin/env bash
# Starts the calculator as on a build server: on a private X server, with a fresh home, no
# XDG directories, no session bus and no runtime directory. While it runs, its window must
# carry the caption as its icon name; after it has ended on SIGTERM, it must have printed
# nothing and left no process (D-Bus would autolaunch a daemon that outlives it) and no file
# (in the home, or a runtime directory in the temporary folder).
#
#   clean_start_test.sh PROGRAM
set -uo pipefail
program=$1
caption='个税工薪计算器（2020版）'

for tool in xvfb-run xwininfo xprop; do
    command -v "$tool" >/dev/null || {
        echo "SKIP: $tool is not installed (Debian packages xvfb and x11-utils)"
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
        tr '\0' '\n' <"$environ" 2>/dev/null | grep -qxF "HOME=$home" &&
            basename "$(dirname "$environ")"
    done
}
cleanup() {
    local pid
    for pid in $(leftovers); do kill "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

# Runs inside the X server: start, wait for the window, read its icon names, end on SIGTERM.
cat >"$work/session.sh" <<'SESSION'
"$PROGRAM" 2>"$WORK/stderr" &
pid=$!
window=
for _ in $(seq 100); do
    window=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$CAPTION\"" | awk '{print $1; exit}')
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] && xprop -id "$window" WM_ICON_NAME _NET_WM_ICON_NAME >"$WORK/icon-names"
sleep 0.5  # time for the accessibility bridge and the menus to reach for a bus
kill -TERM "$pid"
wait "$pid"
echo "$?" >"$WORK/status"
SESSION

# xvfb-run keeps its own files in TMPDIR, so the program gets a temporary folder of its own.
env -i PATH="$PATH" HOME="$home" LANG=C.UTF-8 WORK="$work" PROGRAM="$program" \
    CAPTION="$caption" xvfb-run -a bash -c 'TMPDIR="$WORK/tmp" bash "$WORK/session.sh"'

[ "$(cat "$work/status" 2>/dev/null)" = 143 ] || fail "the program did not end on SIGTERM"
[ -s "$work/icon-names" ] || fail "no window called $caption appeared"
for name in WM_ICON_NAME _NET_WM_ICON_NAME; do
    grep -qF "$name(" "$work/icon-names" && grep -F "$name(" "$work/icon-names" | grep -qF "\"$caption\"" ||
        fail "$name is not the caption: $(grep -F "$name" "$work/icon-names")"
done
[ ! -s "$work/stderr" ] || fail "the program printed: $(cat "$work/stderr")"
sleep 0.5
running=$(leftovers)
[ -z "$running" ] || fail "left running: $(ps -o pid=,args= -p "${running//$'\n'/,}")"
files=$(find "$home" "$work/tmp" -mindepth 1)
[ -z "$files" ] || fail "left files: $files"

[ "$failed" -eq 0 ] && echo "started and ended clean"
exit "$failed"
