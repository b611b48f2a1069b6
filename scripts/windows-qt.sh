#!/usr/bin/env bash
# Builds the static Qt for Windows that the Windows build (preset "windows") links, once, from
# Debian's own source of the installed host Qt, and caches it outside the clone:
#   ${XDG_CACHE_HOME:-~/.cache}/wage-tax-calculator/qt-VERSION-win64-KEY/
# KEY is a hash of Debian's version of Qt, the configure line and the MinGW-w64 toolchain file,
# so that a change to any of them builds Qt again; only the newest one is kept. The fixed link
# qt-win64 beside it names the one to use; cmake/windows.cmake follows it. A cached Qt is only
# checked, not built again. Nothing else happens here: no cross build, no tests.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

kJobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(($(nproc) < 8 ? $(nproc) : 8))}
kToolchain=$PWD/cmake/mingw-w64-x86_64.cmake
kCacheRoot=${XDG_CACHE_HOME:-$HOME/.cache}/wage-tax-calculator

[ "${1:-}" = --no-install ] || need_packages "${BUILD_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"

# The Qt built for Windows must be the version of the host tools (moc, rcc, uic) it runs with.
kQtDebianVersion=$(dpkg-query -W -f='${Version}' qt6-base-dev)
kQtVersion=${kQtDebianVersion%%+*}
kQtVersion=${kQtVersion#*:}
# Core, Gui, Widgets and Test only. Debian's source drops the wintab headers, hence no tablet
# events; direct2d stays on, as the windows platform plugin does not link without it in 6.4.
kQtConfigure=(-release -static -static-runtime -qt-host-path /usr -nomake examples -nomake tests
              -no-opengl -no-dbus -no-icu -no-pkg-config
              -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre
              -no-feature-network -no-feature-sql -no-feature-printsupport
              -no-feature-concurrent -no-feature-xml -no-feature-tabletevent
              -no-feature-vulkan)
kQtKey=$( (printf '%s\n' "$kQtDebianVersion" "${kQtConfigure[@]}"; cat "$kToolchain") |
          sha256sum | cut -c1-12)
kQtName=qt-$kQtVersion-win64-$kQtKey
kQtPrefix=$kCacheRoot/$kQtName

# What the installer must carry for the statically linked Qt, beside it: the configure line,
# which the notices name.
record_configure_line() {
    local line=$kQtPrefix/share/qt-source/configure-line
    [ -f "$line" ] || printf '%s\n' "${kQtConfigure[*]}" >"$line"
    ln -sfn "$kQtName" "$kCacheRoot/qt-win64"
}

# machine_sources FOLDER: the machine's own Debian archives as source archives, for apt-get in
# FOLDER: each enabled "deb" entry of /etc/apt/sources.list and /etc/apt/sources.list.d/ (the
# one-line form into FOLDER/sources.list, the deb822 form into FOLDER/parts/machine.sources)
# for this release's suites (CODENAME, CODENAME-updates, CODENAME-security, ...), with its
# archive, components and keys, as "deb-src". Fails where there is none.
machine_sources() {
    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [ -n "$codename" ] || return 1
    local lists=() stanzas=() file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] && lists+=("$file")
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && stanzas+=("$file")
    done
    [ ${#lists[@]} -eq 0 ] ||
        awk -v codename="$codename" '
            $1 == "deb" {
                line = $0
                sub(/^[ \t]*deb[ \t]+/, "", line)
                options = ""
                if (line ~ /^\[/) {
                    options = substr(line, 1, index(line, "]")) " "
                    line = substr(line, index(line, "]") + 1)
                }
                split(line, word, " ")
                if (word[2] ~ "^" codename "(-[a-z]+)?$") print "deb-src " options line
            }' "${lists[@]}" >"$1/sources.list"
    [ ${#stanzas[@]} -eq 0 ] ||
        awk -v codename="$codename" '
            # One stanza at a time, its fields in order; continuation lines stay with theirs.
            function flush(   i, suites, n, kept, k, types) {
                if (count > 0 && enabled != "no" && (" " value["types"] " ") ~ / deb /) {
                    n = split(value["suites"], suites, " ")
                    kept = ""
                    for (k = 1; k <= n; k++)
                        if (suites[k] ~ "^" codename "(-[a-z]+)?$") kept = kept " " suites[k]
                    if (kept != "") {
                        for (i = 1; i <= count; i++) {
                            if (name[i] == "types") print "Types: deb-src"
                            else if (name[i] == "suites") print "Suites:" kept
                            else printf "%s", text[i]
                        }
                        print ""
                    }
                }
                count = 0; enabled = ""; delete value
            }
            /^[ \t]*#/ { next }
            /^[ \t]*$/ { flush(); next }
            /^[ \t]/ { text[count] = text[count] $0 "\n"; next }
            {
                field = tolower(substr($0, 1, index($0, ":") - 1))
                rest = substr($0, index($0, ":") + 1)
                gsub(/^[ \t]+|[ \t]+$/, "", rest)
                count++
                name[count] = field
                text[count] = $0 "\n"
                value[field] = rest
                if (field == "enabled") enabled = tolower(rest)
            }
            END { flush() }' "${stanzas[@]}" >"$1/parts/machine.sources"
    [ -s "$1/sources.list" ] || [ -s "$1/parts/machine.sources" ]
}

# Debian's source of qt6-base at the installed version, fetched with apt-get into FOLDER from
# the machine's own Debian archives (or, where it names none, Debian's main ones), through a
# private list, so that neither root nor a change to the machine's apt sources is needed.
fetch_qt_source() {
    local apt=$1/apt
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts"
    : >"$apt/sources.list"
    if machine_sources "$apt"; then
        say "Qt's source from the machine's Debian archives:" \
            "$(cat "$apt/sources.list" "$apt/parts/machine.sources" 2>/dev/null |
                sed -nE 's/^deb-src +(\[[^]]*\] +)?([^ ]+).*/\2/p; s/^URIs: *//p' | sort -u | paste -sd ' ')"
    else
        rm -f "$apt/parts/machine.sources"
        local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
        printf '%s\n' \
            "deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm main" \
            "deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm-updates main" \
            "deb-src [signed-by=$keyring] http://deb.debian.org/debian-security bookworm-security main" \
            >"$apt/sources.list"
        say "Qt's source from Debian's main archives (the machine's apt sources name none)"
    fi
    local options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
                   -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
                   -o Debug::NoLocking=1 -o APT::Sandbox::User="$(id -un)")
    { apt-get -q "${options[@]}" update &&
        (cd "$1" && apt-get -q "${options[@]}" source "qt6-base=$kQtDebianVersion"); } \
        >"$1/fetch.log" 2>&1 || failed "$1/fetch.log"
    rm -rf "$apt"
}

# failed LOG: shows the end of LOG and keeps it, with the rest of the unfinished build, until the
# next build of Qt.
failed() {
    tail -n 40 "$1" >&2
    echo "Building Qt for Windows failed; the whole log is in $1" >&2
    exit 1
}

if [ -f "$kQtPrefix/.complete" ]; then
    record_configure_line
    say "Static Qt $kQtVersion for Windows: cached in $kQtPrefix"
    exit 0
fi

mkdir -p "$kCacheRoot"
# Only one Qt is kept: an unfinished one, or one for another version or configure line, goes.
rm -rf "$kCacheRoot"/qt-*-win64-* "$kCacheRoot"/build-qt.* "$kCacheRoot/qt-win64"
scratch=$(mktemp -d "$kCacheRoot/build-qt.XXXXXX")
# About 36 minutes of processor time on this project's build machine, spread over the jobs.
say "Building static Qt $kQtVersion for Windows once, into $kQtPrefix:" \
    "about $((36 / kJobs + 2)) min with $kJobs jobs"
say "Fetching Debian's Qt source qt6-base $kQtDebianVersion"
fetch_qt_source "$scratch"
source=$(find "$scratch" -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)
[ -x "$source/configure" ] || { echo "no Qt source in $scratch" >&2; exit 1; }
# qt_progress LOG: the build step ninja is at in LOG, or how much Qt's configure has written.
qt_progress() {
    local step
    step=$(grep -oE '^\[[0-9]+/[0-9]+\]' "$1" | tail -n 1 | tr -d '[]')
    if [ -n "$step" ]; then
        echo "${step%/*} of ${step#*/} build steps done"
    else
        echo "configuring: $(wc -l <"$1") lines of its log so far"
    fi
}
say "Configuring Qt (log: $scratch/configure.log)"
mkdir -p "$scratch/build"
(cd "$scratch/build" &&
    with_progress "$scratch/configure.log" qt_progress \
        "$source/configure" -prefix "$kQtPrefix" "${kQtConfigure[@]}" -- \
        -G Ninja -DCMAKE_TOOLCHAIN_FILE="$kToolchain" \
        -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake") ||
    failed "$scratch/configure.log"
say "Building Qt with $kJobs jobs (log: $scratch/build.log)"
with_progress "$scratch/build.log" qt_progress \
    cmake --build "$scratch/build" --parallel "$kJobs" || failed "$scratch/build.log"
say "Installing Qt into $kQtPrefix"
cmake --install "$scratch/build" >"$scratch/install.log" 2>&1 || failed "$scratch/install.log"
# What the installer must carry for the statically linked Qt: its licence texts and Debian's
# record of the licences of the code bundled with it, from the very source built.
notices=$kQtPrefix/share/qt-source
mkdir -p "$notices"
cp -r "$source/LICENSES" "$notices/"
cp "$source/debian/copyright" "$notices/debian-copyright"
printf '%s\n' "$kQtDebianVersion" >"$notices/debian-version"
rm -rf "$scratch"
record_configure_line
touch "$kQtPrefix/.complete"
say "Static Qt $kQtVersion for Windows built and cached in $kQtPrefix"
