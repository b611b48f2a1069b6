#!/usr/bin/env bash
# wine-desktop.sh start|stop FOLDER
#
# The desktop that the Windows tests run on under Wine, set up and taken down by CTest around
# them (the fixture "wine_desktop"): in FOLDER, an X server of the tests' own (its display
# number in FOLDER/display), a fresh 64-bit Wine prefix (FOLDER/prefix) and one Wine server
# for the whole run. scripts/wine-run.sh runs each program there. "stop" ends both servers and
# removes FOLDER.
set -euo pipefail
if [ $# -ne 2 ] || ! [[ $1 =~ ^(start|stop)$ ]]; then
    echo "usage: wine-desktop.sh start|stop FOLDER" >&2
    exit 2
fi
folder=$2

# shellcheck source=scripts/wine-env.sh
source "$(dirname "$0")/wine-env.sh"
wine_environment "$folder"

stop() {
    if [ -d "$WINEPREFIX" ]; then
        timeout 30 wineserver -k 2>/dev/null || true
    fi
    if [ -s "$folder/xvfb.pid" ]; then
        kill "$(cat "$folder/xvfb.pid")" 2>/dev/null || true
    fi
    rm -rf "$folder"
}

if [ "$1" = stop ]; then
    stop
    exit 0
fi

# A desktop left over from a run that was cut short goes first.
stop
mkdir -p "$folder" "$TMPDIR" "$XDG_CACHE_HOME"
# -displayfd: the server picks a free display and writes its number when it is ready. It keeps
# none of this script's output open, so that CTest does not wait for it. -noreset: Wine's desktop
# and the tests' X clients come and go, and a server that resets when its last client leaves
# drops the connections being set up at that moment.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$folder/display" \
    </dev/null >"$folder/xvfb.log" 2>&1 &
echo $! >"$folder/xvfb.pid"
for _ in $(seq 100); do
    [ -s "$folder/display" ] && break
    sleep 0.1
done
[ -s "$folder/display" ] || { cat "$folder/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
wine_environment "$folder"  # now with the display

# One Wine server for the whole run, and Wine's own services started once, here, with their
# output away from any test's: a service started by a test would hold its pipes open. The first
# program of a Wine session boots the prefix (wineboot --init: the prefix made, the services
# started) and waits for that boot to end, so a bare program does it. "wineboot --init" as that
# first program would boot it twice: once for the session, and once more itself, with a second
# service manager beside the first, whose services then time out in 10 s each while the tests
# run (a program's first window waited that long for the RPC service).
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >"$folder/wineserver.log" 2>&1 ||
    { cat "$folder/wineserver.log" >&2; echo "the Wine server did not start" >&2; exit 1; }
timeout 300 "$WINELOADER" cmd /c exit </dev/null >"$folder/wineboot.log" 2>&1 ||
    { tail -n 20 "$folder/wineboot.log" >&2; echo "the Wine prefix was not made" >&2; exit 1; }

# A face called "Times New Roman", as every Windows has (here Liberation Serif under that name),
# so that the window tests see a face taken by its own name, not by a substitute.
/usr/bin/python3 - /usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf \
    "$WINEPREFIX/drive_c/windows/Fonts/times.ttf" <<'PYTHON'
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
for record in font["name"].names:
    if record.nameID in (1, 4, 16):
        record.string = "Times New Roman"
    elif record.nameID == 6:
        record.string = "TimesNewRomanPSMT"
font.save(sys.argv[2])
PYTHON
echo "wine-desktop: display :$(cat "$folder/display") and a fresh Wine prefix in $folder"
