# shellcheck shell=bash
# wine_environment DESKTOP: the environment of every Wine program of the Windows tests, on the
# tests' desktop in the folder DESKTOP (scripts/wine-desktop.sh): its 64-bit prefix and, once
# its X server runs, its display. Sourced by wine-desktop.sh and wine-run.sh. DESKTOP may be
# given relative to the current folder; Wine takes only a prefix named from the root.
wine_environment() {
    local desktop
    desktop=$(realpath -m -- "$1")
    # Wine's messages are left out but for its errors in placing a program in memory: as a
    # program starts, Wine maps the memory Windows shares with every program at its fixed
    # address; very rarely (about once in a few thousand runs side by side, under load, and not
    # seen with the system's address randomisation off) that address is taken already, and Wine
    # ends the program at once with status 1, saying why only on this channel.
    export WINEPREFIX=$desktop/prefix WINEARCH=win64 WINEDEBUG=-all,err+virtual
    # No Mono or Gecko install dialog; winemenubuilder would copy Start-menu entries into the
    # desktop of the machine itself.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    # Debian keeps the 64-bit loader off PATH.
    export WINELOADER=/usr/lib/wine/wine64
    # Wine turns Windows' file names and window titles into Unix ones in the locale's encoding:
    # UTF-8 whatever the caller's locale (a login without LANG has plain ASCII), so that the
    # Chinese names of the Start-menu entry and of the window survive. A caller that asks for a
    # UTF-8 locale of its own (a test of the system's language) keeps it.
    case ${LC_ALL:-} in
    *.UTF-8 | *.utf8) export LC_ALL ;;
    *) export LC_ALL=C.UTF-8 ;;
    esac
    # What Wine would leave behind stays in the desktop's folder, which goes when the tests end:
    # its server's folder (in the temporary folder), Mesa's shader cache (in the home), and a
    # session bus that D-Bus would autolaunch for the display (no bus is there to be found).
    export TMPDIR=$desktop/tmp XDG_CACHE_HOME=$desktop/cache
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$desktop/no-session-bus
    if [ -s "$desktop/display" ]; then
        DISPLAY=:$(cat "$desktop/display")
        export DISPLAY
    fi
}
