#!/usr/bin/env bash
# The Windows build, cross-compiled on Debian 12, and its tests under Wine:
#   1. installs what it needs from Debian;
#   2. builds a static Qt for Windows once from Debian's own Qt source, into a cache outside the
#      clone (rebuilt when Qt's version or the configure line changes);
#   3. cross-builds the calculator, calculator-script and the tests into build-windows/;
#   4. makes the installer and the zip of the program;
#   5. runs the tests under Wine, in a Wine prefix and an X server of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

kJobs=$(($(nproc) < 8 ? $(nproc) : 8))
kBuild=build-windows
kToolchain=$PWD/cmake/mingw-w64-x86_64.cmake
kCacheRoot=${XDG_CACHE_HOME:-$HOME/.cache}/wage-tax-calculator

need_packages "${BUILD_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"

# ---- Debian's Qt source -------------------------------------------------------------------------

# apt-get source needs a deb-src entry; Debian 12 keeps none by default. Add one for the main
# archive, once, in deb822 form beside the machine's own entries.
ensure_deb_src() {
    if grep -qsE '^[[:space:]]*Types:.*deb-src' /etc/apt/sources.list.d/*.sources ||
        grep -qsE '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list; then
        return
    fi
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    say "Adding a deb-src entry for Debian's source packages"
    printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' \
        'Suites: bookworm bookworm-updates' 'Components: main' \
        'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
        "${sudo[@]}" tee /etc/apt/sources.list.d/wage-tax-calculator-src.sources >/dev/null
    "${sudo[@]}" apt-get update -qq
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

build_qt
