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
# shellcheck source=scripts/wine-env.sh
source "$(dirname "$0")/wine-env.sh"
wine_environment "$1"
shift
exec timeout --kill-after=10 "${WAGE_TAX_WINE_TIMEOUT:-600}" "$WINELOADER" "$@"
