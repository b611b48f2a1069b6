#!/usr/bin/env bash
# installer_test.sh WINE_RUN DESKTOP INSTALLER NAME VERSION
#
# The installer under Wine on the desktop's X display: in Chinese under a Chinese locale and in
# English under another one; then silently (/S): it puts the program, its licence and Qt's notices
# into Program Files, a Start-menu entry NAME.lnk for all users, and an entry of VERSION among
# the installed programs; the uninstaller, silently too, takes every one of them away again.
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: installer_test.sh WINE_RUN DESKTOP INSTALLER NAME VERSION" >&2; exit 2; }
# DESKTOP: the tests' Wine desktop (scripts/wine-desktop.sh), whose prefix is Windows' disk.
wine_run=$1 desktop=$2 installer=$3 name=$4 version=$5
prefix=$desktop/prefix
DISPLAY=:$(cat "$desktop/display")
export DISPLAY
folder="$prefix/drive_c/Program Files/wage-tax-calculator"
entry="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/$name.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\wage-tax-calculator'
files=(wage-tax-calculator.exe uninstall.exe LICENSE.txt THIRD-PARTY-NOTICES.txt
       licenses/Qt/LGPL-3.0-only.txt licenses/Qt/GPL-3.0-only.txt licenses/Qt/debian-copyright.txt
       licenses/MinGW-w64/mingw-w64-x86-64-dev-copyright.txt
       licenses/Qt/qt6-translations-l10n-copyright.txt translations/qtbase_zh_CN.qm)

fail() {
    echo "installer_test: $*" >&2
    exit 1
}
run() { WAGE_TAX_WINE_TIMEOUT=120 "$wine_run" "$desktop" "$@" </dev/null; }

[ ! -e "$folder" ] || fail "the program is installed before the test"

# The installer's language follows the system's: Wine takes it from the Unix locale, made here
# for the languages tried (a machine may not have generated them). Chinese speaks Chinese
# ("安装" in its title), English and any other language English ("Setup").
locales=$(mktemp -d)
trap 'rm -rf "$locales"' EXIT
title_under() {
    local pid window title=
    LOCPATH=$locales LANG=$1 LC_ALL=$1 LANGUAGE='' WAGE_TAX_WINE_TIMEOUT=120 \
        "$wine_run" "$desktop" "$installer" </dev/null &
    pid=$!
    # The first window of that title that stays long enough to be read (Wine may show and
    # close another one first, as it sets itself up for the language).
    for _ in $(seq 600); do
        for window in $(xdotool search --onlyvisible --name "^$name " 2>/dev/null); do
            title=$(xdotool getwindowname "$window" 2>/dev/null) && [ -n "$title" ] && break 2
        done
        sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    # The installer ended before it installed anything; its window is gone with it.
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "^$name " >/dev/null 2>&1 || break
        sleep 0.1
    done
    printf '%s' "$title"
}
for language in zh_CN:安装 de_DE:Setup C:Setup; do
    locale=${language%%:*}.UTF-8 word=${language#*:}
    if [ "${language%%:*}" != C ]; then
        localedef -i "${language%%:*}" -f UTF-8 "$locales/$locale" >/dev/null 2>&1 ||
            fail "localedef cannot make the locale $locale (Debian package locales)"
    fi
    title=$(title_under "$locale")
    [ "$title" = "$name $word" ] ||
        fail "under $locale the installer's title is \"$title\", not \"$name $word\""
done

run "$installer" /S || fail "the installer failed with status $?"
for file in "${files[@]}"; do
    [ -s "$folder/$file" ] || fail "the installer put no $file into Program Files"
done
[ -s "$entry" ] || fail "no Start-menu entry $name.lnk"
run reg query "$key" /v DisplayVersion | grep -q "$version" ||
    fail "no entry of version $version among the installed programs"
run reg query "$key" /v QuietUninstallString | grep -q 'uninstall.exe" /S' ||
    fail "the installed programs' entry has no silent uninstall"

# The uninstaller copies itself away and runs from there, so that it can remove itself: wait
# for it to finish.
run "$folder/uninstall.exe" /S || fail "the uninstaller failed with status $?"
for _ in $(seq 600); do
    [ -e "$folder" ] || [ -e "$entry" ] || break
    sleep 0.1
done
[ ! -e "$folder" ] || fail "the uninstaller left $(find "$folder" | head -n5 | tr '\n' ' ')"
[ ! -e "$entry" ] || fail "the uninstaller left the Start-menu entry"
if run reg query "$key" >/dev/null 2>&1; then
    fail "the uninstaller left the entry among the installed programs"
fi
echo "installer_test: spoke Chinese and English by the system's language, installed" \
    "${#files[@]} files and $name.lnk silently, and uninstalled them all"
