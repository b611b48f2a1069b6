#!/usr/bin/env bash
# The Windows build, cross-compiled on Debian 12, and its tests under Wine:
#   1. installs what it needs from Debian;
#   2. builds a static Qt for Windows once from Debian's own Qt source, into a cache outside the
#      clone (rebuilt when Qt's version or the configure line changes);
#   3. cross-builds the calculator, calculator-script and the tests into build-windows/;
#   4. makes the installer and the zip of the program;
#   5. runs the tests under Wine, in a Wine prefix and an X server of its own: the rules, window
#      and scenario tests, the scenarios on the real window, the window tests, the program
#      driven from outside, and the installer.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

kJobs=$(($(nproc) < 8 ? $(nproc) : 8))
kBuild=build-windows
kToolchain=$PWD/cmake/mingw-w64-x86_64.cmake
kCacheRoot=${XDG_CACHE_HOME:-$HOME/.cache}/wage-tax-calculator
kPrefix=$PWD/$kBuild/wine-prefix

need_packages "${BUILD_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"

# ---- Debian's Qt source -------------------------------------------------------------------------

# apt-get source needs a deb-src entry; Debian 12 keeps none by default. Add one for the main
# archive, once, in deb822 form beside the machine's own entries.
ensure_deb_src() {
    if grep -qsE '^[[:space:]]*Types:.*deb-src' /etc/apt/sources.list.d/*.sources ||
        grep -qsE '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list; then
        return
    fi
    as_root_prefix "Adding a deb-src entry to /etc/apt/sources.list.d/"
    say "Adding a deb-src entry for Debian's source packages"
    printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' \
        'Suites: bookworm bookworm-updates' 'Components: main' \
        'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
        "${AS_ROOT[@]}" tee /etc/apt/sources.list.d/wage-tax-calculator-src.sources >/dev/null
    "${AS_ROOT[@]}" apt-get update -qq
}

# ---- Static Qt for Windows, cached --------------------------------------------------------------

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
kQtPrefix=$kCacheRoot/qt-$kQtVersion-win64-$kQtKey

build_qt() {
    if [ -f "$kQtPrefix/.complete" ]; then
        say "Static Qt $kQtVersion for Windows found in $kQtPrefix"
        return
    fi
    ensure_deb_src
    mkdir -p "$kCacheRoot"
    # Only one Qt is kept: an unfinished one, or one for another version or configure line, goes.
    rm -rf "$kCacheRoot"/qt-*-win64-*
    local scratch
    scratch=$(mktemp -d "$kCacheRoot/build-qt.XXXXXX")
    say "Fetching Debian's Qt source qt6-base $kQtDebianVersion into $scratch"
    (cd "$scratch" && apt-get source -qq "qt6-base=$kQtDebianVersion" 2>&1 |
        grep -v 'Download is performed unsandboxed' || true)
    local source
    source=$(find "$scratch" -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)
    [ -x "$source/configure" ] || { echo "no Qt source in $scratch" >&2; exit 1; }
    say "Configuring static Qt $kQtVersion for Windows"
    mkdir -p "$scratch/build"
    (cd "$scratch/build" &&
        "$source/configure" -prefix "$kQtPrefix" "${kQtConfigure[@]}" -- \
            -G Ninja -DCMAKE_TOOLCHAIN_FILE="$kToolchain" \
            -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
            >"$scratch/configure.log" 2>&1) ||
        { tail -n 60 "$scratch/configure.log" >&2; exit 1; }
    say "Building static Qt $kQtVersion for Windows with $kJobs jobs (log: $scratch/build.log)"
    cmake --build "$scratch/build" --parallel "$kJobs" >"$scratch/build.log" 2>&1 ||
        { tail -n 60 "$scratch/build.log" >&2; exit 1; }
    cmake --install "$scratch/build" >"$scratch/install.log" 2>&1 ||
        { tail -n 60 "$scratch/install.log" >&2; exit 1; }
    # What the installer must carry for the statically linked Qt: its licence texts and
    # Debian's record of the licences of the code bundled with it, from the very source built.
    local notices=$kQtPrefix/share/qt-source
    mkdir -p "$notices"
    cp -r "$source/LICENSES" "$notices/"
    cp "$source/debian/copyright" "$notices/debian-copyright"
    printf '%s\n' "$kQtDebianVersion" >"$notices/debian-version"
    rm -rf "$scratch"
    touch "$kQtPrefix/.complete"
}

# ---- The Windows build ------------------------------------------------------------------------

cross_build() {
    say "Cross-building the calculator, calculator-script and the tests for Windows in $kBuild/"
    # A build folder set up for another Qt (another version or configure line) starts afresh.
    if [ -f "$kBuild/CMakeCache.txt" ] && ! grep -qF "$kQtPrefix/" "$kBuild/CMakeCache.txt"; then
        rm -rf "$kBuild"
    fi
    cmake -S . -B "$kBuild" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$kQtPrefix/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$kToolchain" \
        -DWAGE_TAX_GTEST_SOURCE_DIR=/usr/src/googletest/googletest \
        -DWAGE_TAX_QT_NOTICES_DIR="$kQtPrefix/share/qt-source" \
        "-DWAGE_TAX_QT_CONFIGURE=${kQtConfigure[*]}" \
        "-DCMAKE_CROSSCOMPILING_EMULATOR=$PWD/scripts/wine-run.sh;$kPrefix" >/dev/null
    say "Building in $kBuild/ with $kJobs jobs, and making the installer and the zip"
    cmake --build "$kBuild" --parallel "$kJobs"
}

# ---- Wine and an X server of the tests' own -----------------------------------------------------

kXvfbPid=

stop_test_desktop() {
    if [ -n "${WINEPREFIX:-}" ]; then
        timeout 30 wineserver -k 2>/dev/null || true
    fi
    if [ -n "$kXvfbPid" ]; then
        kill "$kXvfbPid" 2>/dev/null || true
        wait "$kXvfbPid" 2>/dev/null || true
    fi
}

start_test_desktop() {
    say "Starting an X server and a fresh Wine prefix of the tests' own"
    # -displayfd: the server picks a free display and writes its number when it is ready.
    local display_file=$kBuild/xvfb-display
    rm -f "$display_file"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" \
        </dev/null >"$kBuild/xvfb.log" 2>&1 &
    kXvfbPid=$!
    trap stop_test_desktop EXIT
    for _ in $(seq 100); do
        [ -s "$display_file" ] && break
        sleep 0.1
    done
    [ -s "$display_file" ] || { cat "$kBuild/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=:$(cat "$display_file")

    rm -rf "$kPrefix"
    export WINEPREFIX=$kPrefix WINEARCH=win64 WINEDEBUG=-all WINELOADER=/usr/lib/wine/wine64
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    # One Wine server for the whole run, and Wine's own services started once, here, with
    # their output away from any test's: a service started by a test would hold its pipes open.
    mkdir -p "$kPrefix"
    wineserver -p </dev/null >/dev/null 2>&1
    timeout 300 "$WINELOADER" wineboot --init </dev/null >"$kBuild/wineboot.log" 2>&1 ||
        { tail -n 20 "$kBuild/wineboot.log" >&2; echo "wineboot failed" >&2; exit 1; }
    timeout 120 "$WINELOADER" cmd /c exit </dev/null >/dev/null 2>&1

    # A face called "Times New Roman", as every Windows has (here Liberation Serif under that
    # name), so that the window tests see a face taken by its own name, not by a substitute.
    /usr/bin/python3 - /usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf \
        "$kPrefix/drive_c/windows/Fonts/times.ttf" <<'PYTHON'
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
}

run_tests() {
    say "Running every Windows test under Wine"
    # The log is where the test command counts the results from.
    ctest --test-dir "$kBuild" --output-on-failure -j "$kJobs" --timeout 900 2>&1 |
        tee "$kBuild/ctest.log"
}

build_qt
cross_build
start_test_desktop
run_tests
say "Made $(cd "$kBuild" && ls wage-tax-calculator-*-win64-setup.exe wage-tax-calculator-*-win64.zip | tr '\n' ' ')in $kBuild/"
