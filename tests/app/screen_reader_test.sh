#!/usr/bin/env bash
# The calculator as a screen reader meets it on Linux, through AT-SPI: in a private session
# bus with the accessibility bus started, on a private X server, in Chinese
# (screen_reader_check.py says what is checked). F10, Down, Return end it at the last, which
# must be with status 0. Skips (status 77) only where the accessibility bus cannot start.
#
#   screen_reader_test.sh PROGRAM CAPTION
set -uo pipefail
program=$1
caption=$2
here=$(dirname "$0")

for tool in Xvfb xdotool dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || { echo "FAIL: $launcher is missing (Debian package at-spi2-core)"; exit 1; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
    { echo "FAIL: Python cannot import pyatspi (Debian package python3-pyatspi)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 700 "$work"

# A Chinese desktop has its locale generated; the machine may not: a private one, as there.
mkdir -p "$work/locales"
localedef -i zh_CN -f UTF-8 "$work/locales/zh_CN.UTF-8" >/dev/null 2>&1 ||
    { echo "FAIL: localedef cannot make the locale zh_CN.UTF-8 (Debian package locales)"; exit 1; }

# Runs inside the private session bus.
cat >"$work/session.sh" <<'SESSION'
set -u
started=()
cleanup() {
    local pid
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null; done
}
trap cleanup EXIT
"$LAUNCHER" --launch-immediately >/dev/null 2>&1 &
started+=($!)
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1 && break
    sleep 0.1
done
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 || { echo "SKIP: the accessibility bus did not start"; exit 77; }

Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp -noreset >"$WORK/display" 2>/dev/null &
started+=($!)
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$WORK/display")"
LOCPATH=$WORK/locales LANG=zh_CN.UTF-8 LC_ALL= LANGUAGE= QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    QT_QPA_PLATFORM=xcb \
    "$PROGRAM" 2>"$WORK/stderr" &
pid=$!
/usr/bin/python3 "$HERE/screen_reader_check.py" "$pid" "$CAPTION"
checked=$?
status=
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; status=$?; break; }
    sleep 0.1
done
if [ -z "$status" ]; then
    echo "FAIL: F10, Down, Return did not end the program"
    kill "$pid"
    exit 1
fi
[ "$status" -eq 0 ] || { echo "FAIL: the program ended with status $status"; exit 1; }
[ "$checked" -eq 0 ] || exit 1
echo "the accessibility tree names Combo1, shows the result boxes read-only and tells their"\
     "new texts; the message box says 确定; F10, Down, Return ended the program with status 0"
SESSION

export PROGRAM=$program CAPTION=$caption WORK=$work HERE=$here LAUNCHER=$launcher
XDG_RUNTIME_DIR=$work dbus-run-session -- bash "$work/session.sh" 2> >(grep -v 'fd limit' >&2)
