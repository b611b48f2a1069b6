#!/usr/bin/env bash
# Installs the calculator into a temporary prefix, as `cmake --install build --prefix ...` does
# for a user, and checks what lands there. One check a run:
#
#   files  exactly the files of packaging/installed-files, each one valid: the menu entry and the
#          metadata pass their validators (when installed) and say what they must, the icons
#          have their sizes, the manual page and the changelog are of this version
#   start  the program, started the way its menu entry says, is still running a second later
#          and ends on SIGTERM
#
# The application's id, the window's caption, the program's name, the version and the list of
# installed files come from the build (BUILD_DIR/packaging/identity.sh), as the program has
# them.
#
# Usage: install_test.sh files|start CMAKE BUILD_DIR SOURCE_DIR
set -euo pipefail
check=$1 cmake=$2 build=$3 source=$4
id='' caption='' program='' version='' installed_files=''
# shellcheck source=/dev/null
source "$build/packaging/identity.sh"

failures=0
fail() {
    printf 'FAIL: %s\n' "$*"
    failures=$((failures + 1))
}
note() { printf '%s\n' "$*"; }
has_han() { LC_ALL=C.UTF-8 grep -qP '\p{Han}' <<<"$1"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
if ! "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    fail "cmake --install $build --prefix $prefix failed"
    exit 1
fi

desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
doc=$prefix/share/doc/$program

# The value of a key of the menu entry's main group, untranslated.
desktop_value() {
    sed -n '/^\[Desktop Entry\]$/,/^\[/{s/^'"$1"'=//p}' "$desktop"
}

for fact in id caption program version installed_files; do
    [ -n "${!fact}" ] || fail "$build/packaging/identity.sh gives no $fact"
done

check_files() {
    local expected actual
    expected=$(LC_ALL=C sort "$installed_files")
    actual=$(cd "$prefix" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
    if [ "$expected" != "$actual" ]; then
        fail "the installed files differ from packaging/installed-files.in:"
        diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") |
            sed -n 's/^< /  missing:    /p; s/^> /  unexpected: /p'
    fi

    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"

    # The menu entry.
    if [ -f "$desktop" ]; then
        if command -v desktop-file-validate >/dev/null; then
            desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 || {
                cat "$work/desktop.log"
                fail "desktop-file-validate rejects $id.desktop"
            }
        else
            note "desktop-file-validate is not installed: the menu entry is not validated"
        fi
        [ "$(desktop_value Type)" = Application ] || fail "the menu entry's Type is not Application"
        [ "$(desktop_value Name)" = "$caption" ] ||
            fail "the menu entry's Name '$(desktop_value Name)' is not the caption '$caption'"
        has_han "$(desktop_value Comment)" || fail "the menu entry has no Chinese Comment"
        [ "$(desktop_value Categories)" = "Office;Finance;" ] ||
            fail "the menu entry's Categories are '$(desktop_value Categories)'"
        [ "$(desktop_value Icon)" = "$id" ] || fail "the menu entry's Icon is not $id"
        [ "$(desktop_value Exec)" = "$program" ] ||
            fail "the menu entry's Exec is '$(desktop_value Exec)', not $program"
    fi

    # The icons: PNG files of their directory's size, and the window's own SVG.
    local size png bytes
    for size in 16 32 48 64 128; do
        png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
        [ -f "$png" ] || continue
        # The signature, then the header chunk's width and height as 4-byte big-endian numbers.
        bytes=$(od -An -tu1 -N24 "$png" | tr -s ' \n' ' ')
        read -r -a b <<<"$bytes"
        if [ "${b[*]:0:8}" != "137 80 78 71 13 10 26 10" ]; then
            fail "${size}x${size}/apps/$id.png is not a PNG file"
            continue
        fi
        local width=$(((b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19]))
        local height=$(((b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23]))
        if [ "$width" -ne "$size" ] || [ "$height" -ne "$size" ]; then
            fail "${size}x${size}/apps/$id.png is $width x $height pixels"
        fi
    done
    local svg=$prefix/share/icons/hicolor/scalable/apps/$id.svg
    [ ! -f "$svg" ] || cmp -s "$svg" "$source/assets/icon.svg" ||
        fail "scalable/apps/$id.svg is not assets/icon.svg"

    # The AppStream metadata.
    if [ -f "$metainfo" ]; then
        if command -v appstreamcli >/dev/null; then
            appstreamcli validate --no-net "$metainfo" >"$work/metainfo.log" 2>&1 || {
                cat "$work/metainfo.log"
                fail "appstreamcli validate rejects $id.metainfo.xml"
            }
        else
            note "appstreamcli is not installed: the metadata is not validated"
        fi
        local line
        for line in "<id>$id</id>" \
            "<metadata_license>CC0-1.0</metadata_license>" \
            "<project_license>MIT</project_license>" \
            "<name>$caption</name>" \
            "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
            "<binary>$program</binary>" \
            "<release version=\"$version\" "; do
            grep -qF "$line" "$metainfo" || fail "the metadata lacks $line"
        done
        has_han "$(sed -n 's|.*<summary>\(.*\)</summary>.*|\1|p' "$metainfo")" ||
            fail "the metadata has no Chinese summary"
        has_han "$(sed -n '/<description>/,/<\/description>/p' "$metainfo")" ||
            fail "the metadata has no Chinese description"
        grep -qE '<image>https?://[^<]+/screenshot\.png</image>' "$metainfo" ||
            fail "the metadata has no screenshot.png"
        [ -f "$source/docs/screenshot.png" ] || fail "docs/screenshot.png is missing"
        ! grep -qE '@[A-Z_]+@' "$metainfo" || fail "the metadata has unfilled @...@"
    fi

    # The licence and the changelog.
    if [ -f "$doc/copyright" ]; then
        grep -qxF "Copyright: $(sed -n 's/^Copyright (c) //p' "$source/LICENSE")" "$doc/copyright" ||
            fail "the copyright file does not name the holder of LICENSE"
        grep -qxF "License: Expat" "$doc/copyright" || fail "the copyright file's licence is not Expat"
        grep -qF "$(grep '^THE SOFTWARE IS PROVIDED' "$source/LICENSE")" "$doc/copyright" ||
            fail "the copyright file lacks the licence text"
    fi
    local man=$prefix/share/man/man1/$program.1.gz
    if [ -f "$man" ]; then
        if gzip -t "$man" 2>/dev/null; then
            gzip -dc "$man" | grep -q "^\.TH .* \"$program $version\"" ||
                fail "the manual page is not headed with $program $version"
            ! gzip -dc "$man" | grep -qE '@[A-Z_]+@' || fail "the manual page has unfilled @...@"
        else
            fail "$program.1.gz is not gzip data"
        fi
    fi
    if [ -f "$doc/changelog.gz" ]; then
        if gzip -t "$doc/changelog.gz" 2>/dev/null; then
            [ "$(gzip -dc "$doc/changelog.gz" | head -n 1 | cut -d ' ' -f 1,2)" = \
                "$program ($version)" ] || fail "the changelog's newest entry is not $version"
        else
            fail "changelog.gz is not gzip data"
        fi
    fi
}

check_start() {
    local exec_line
    exec_line=$(desktop_value Exec)
    case $exec_line in
    '' | *%*)
        fail "the menu entry's Exec line '$exec_line' is empty or passes arguments"
        return
        ;;
    esac
    local -a command
    read -r -a command <<<"$exec_line"
    local path=$prefix/bin:$PATH
    [ "$(PATH=$path command -v "${command[0]}")" = "$prefix/bin/$program" ] ||
        fail "'${command[0]}' is not found as the installed program on PATH"

    mkdir -m 700 "$work/runtime"
    env -u DISPLAY -u WAYLAND_DISPLAY PATH="$path" QT_QPA_PLATFORM=offscreen \
        XDG_RUNTIME_DIR="$work/runtime" "${command[@]}" 2>"$work/stderr" &
    local pid=$! status=0
    sleep 1
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid" || status=$?
        fail "the program ended within a second, with status $status; it wrote:"
        cat "$work/stderr"
        return
    fi
    [ "$(readlink "/proc/$pid/exe")" = "$prefix/bin/$program" ] ||
        fail "the running program is $(readlink "/proc/$pid/exe"), not the installed one"
    kill -TERM "$pid"
    wait "$pid" || status=$?
    # Ended by the signal itself (the program has no handler for it), or, should it ever catch
    # the signal and leave its event loop, with status 0. A crash or an abort on the way out
    # shows up as another signal or status.
    if [ "$status" -ne $((128 + 15)) ] && [ "$status" -ne 0 ]; then
        if [ "$status" -gt 128 ]; then
            fail "on SIGTERM the program died of SIG$(kill -l $((status - 128)))"
        else
            fail "on SIGTERM the program ended with status $status"
        fi
        cat "$work/stderr"
    fi
}

case $check in
files) check_files ;;
start) check_start ;;
*)
    fail "unknown check '$check'"
    ;;
esac
if [ "$failures" -gt 0 ]; then
    exit 1
fi
note "ok: $check"
