#!/usr/bin/env bash
# wine-run.sh DESKTOP PROGRAM [ARGUMENT...]
#
# Runs a Windows program under Wine on the tests' desktop DESKTOP (a folder made by
# scripts/wine-desktop.sh: its Wine prefix, and the display of its X server), for the tests of
# the Windows build: 64-bit, with no Mono or Gecko install dialog, no debug chatter, and bounded
# in time (WAGE_TAX_WINE_TIMEOUT seconds, default 600), so that a stuck program fails its test
# instead of hanging it. Standard input, output, error and the exit status are the program's.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: wine-run.sh DESKTOP PROGRAM [ARGUMENT...]" >&2; exit 2; }
[ -s "$1/display" ] || { echo "wine-run.sh: no desktop in $1 (scripts/wine-desktop.sh start makes it)" >&2; exit 2; }
desktop=$1
shift
export WINEPREFIX=$desktop/prefix
DISPLAY=:$(cat "$desktop/display")
export DISPLAY
# winemenubuilder would copy Start-menu entries into the desktop of the machine itself.
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Wine turns Windows' file names and window titles into Unix ones in the locale's encoding:
# UTF-8 whatever the caller's locale (a login without LANG has plain ASCII), so that the Chinese
# names of the Start-menu entry and of the window survive.
export LC_ALL=C.UTF-8
# What Wine would leave behind stays in the desktop's folder, which goes when the tests end: its
# server's folder (in the temporary folder), Mesa's shader cache (in the home), and a session
# bus that D-Bus would autolaunch for the display (no bus is there to be found).
export TMPDIR=$desktop/tmp XDG_CACHE_HOME=$desktop/cache
export DBUS_SESSION_BUS_ADDRESS=unix:path=$desktop/no-session-bus
# Debian keeps the 64-bit loader off PATH.
export WINELOADER=/usr/lib/wine/wine64
exec timeout --kill-after=10 "${WAGE_TAX_WINE_TIMEOUT:-600}" "$WINELOADER" "$@"
