#!/usr/bin/env bash
# private_x_server_test.sh WITH_XVFB
#
# The private X server of scripts/with-xvfb.sh, on which the real window is played, takes every
# connection while its clients come and go: two clients connect and disconnect over and over,
# side by side, as a window search beside a starting program does. An X server that resets
# when its last client leaves drops a connection still being set up at that moment, and the
# program on it finds that "the display cannot be opened".
set -uo pipefail
with_xvfb=$1
command -v xwininfo >/dev/null || {
    echo "SKIP: xwininfo is not installed (Debian package x11-utils)"
    exit 77
}

counts=$(mktemp)
trap 'rm -f "$counts"' EXIT
# shellcheck disable=SC2016  # expanded by the shell on the private server
bash "$with_xvfb" 640x480x24 bash -c '
    connections=300
    clients() {
        local failed=0
        for _ in $(seq "$connections"); do
            xwininfo -root >/dev/null 2>&1 || failed=$((failed + 1))
        done
        echo "$failed"
    }
    clients >"$0" &
    other=$!
    failed=$(clients)
    wait "$other"
    failed=$((failed + $(cat "$0")))
    if [ "$failed" -ne 0 ]; then
        echo "FAIL: $failed of $((2 * connections)) connections to $DISPLAY were refused"
        exit 1
    fi
    echo "$((2 * connections)) connections to $DISPLAY, none refused"
' "$counts"
