# shellcheck shell=bash
# Shared by the run and test commands: say what is happening, and install missing Debian
# packages with apt-get (directly as root, through sudo otherwise).
# The package lists below are read by the scripts that source this file.
# shellcheck disable=SC2034

say() { printf '==> %s\n' "$*"; }

# as_root_prefix WHAT [FIRST]: sets AS_ROOT to what runs a command as root: nothing for root,
# sudo for a user who has it. A user without sudo is told that WHAT needs root and, where
# FIRST is given, what to run as root before running this command again; the script ends.
as_root_prefix() {
    AS_ROOT=()
    [ "$(id -u)" -eq 0 ] && return
    if ! command -v sudo >/dev/null; then
        local first=${2:+, or run this as root first:}
        echo "$1 needs root, and sudo is not installed. Run this command as root$first" >&2
        [ -z "${2:-}" ] || echo "    $2" >&2
        exit 1
    fi
    AS_ROOT=(sudo)
}

# apt-get waits up to a quarter of an hour for another package manager to finish, rather than
# failing at once on its lock.
kAptGet=(apt-get -o DPkg::Lock::Timeout=900)

# with_progress LOG PROGRESS COMMAND...: runs COMMAND with its output in LOG and, every 30
# seconds until it ends, prints the time so far and what the function PROGRESS makes of LOG
# (one line), so that a long step shows that it is moving. The status is COMMAND's. COMMAND
# runs in the foreground, so that Ctrl+C stops it; the line printer ends with it, or with the
# shell that started it.
with_progress() {
    local log=$1 progress=$2 shell=$BASHPID ticker status
    shift 2
    (
        start=$SECONDS ticks=0
        while sleep 1 && kill -0 "$shell" 2>/dev/null; do
            ticks=$((ticks + 1))
            [ $((ticks % 30)) -eq 0 ] || continue
            printf '    %d min %02d s: %s\n' $(((SECONDS - start) / 60)) $(((SECONDS - start) % 60)) \
                "$("$progress" "$log")"
        done
    ) &
    ticker=$!
    "$@" >"$log" 2>&1 && status=0 || status=$?
    kill "$ticker" 2>/dev/null
    wait "$ticker" 2>/dev/null
    return "$status"
}

# apt_progress LOG: how far apt-get has come, from its output.
apt_progress() {
    local total fetched set_up
    total=$(sed -nE 's/.* ([0-9]+) newly installed.*/\1/p' "$1" | tail -n 1)
    fetched=$(grep -c '^Get:' "$1")
    set_up=$(grep -c '^Setting up ' "$1")
    if [ -z "$total" ]; then
        echo "reading the package lists"
    elif [ "$set_up" -eq 0 ]; then
        echo "$fetched of $total packages downloaded"
    else
        echo "$set_up of $total packages set up"
    fi
}

# install_packages PACKAGE...: apt-get's steps, as root: the lists, the packages without what
# they only recommend (everything this project needs is named in the lists below), and the
# font cache.
install_packages() {
    "${AS_ROOT[@]}" "${kAptGet[@]}" update -q &&
        "${AS_ROOT[@]}" env DEBIAN_FRONTEND=noninteractive "${kAptGet[@]}" install -y -q \
            --no-install-recommends -o Dpkg::Use-Pty=0 "$@" &&
        "${AS_ROOT[@]}" fc-cache -s
}

# need_packages PACKAGE...: installs those of the Debian packages that are missing, in one go.
# Fonts installed here are added to the system's font cache at once: otherwise the first font
# lookup of a user other than root writes a cache of its own into that user's home.
need_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    if [ ${#missing[@]} -eq 0 ]; then
        say "Debian packages present: $(printf '%s\n' "$@" | sort -u | wc -l) of them"
        return
    fi
    as_root_prefix "Installing the missing Debian packages" \
        "apt-get update && apt-get install -y --no-install-recommends ${missing[*]} && fc-cache -s"
    say "Installing Debian packages: ${missing[*]}"
    # The package manager's output goes to a log, shown and kept only when it fails; a line
    # every half minute says how far it has come.
    local log
    log=$(mktemp "${TMPDIR:-/tmp}/wage-tax-apt.XXXXXX.log")
    if ! with_progress "$log" apt_progress install_packages "${missing[@]}"; then
        tail -n 30 "$log" >&2
        echo "Installing ${missing[*]} failed; the whole output is in $log" >&2
        exit 1
    fi
    say "Debian packages installed: $(grep -c '^Setting up ' "$log") with what they depend on"
    rm -f "$log"
}

# The fonts the window asks for, one package a line; the Debian package depends on the same.
mapfile -t FONT_PACKAGES <"$(dirname "${BASH_SOURCE[0]}")/../packaging/font-packages"

# What every build needs: the compiler, CMake, Qt 6 Widgets (and Qt's window-system interface,
# through which the real-window player turns the mouse wheel and closes the frame as the
# window system would), the fonts, and rsvg-convert to draw the installed icons.
BUILD_PACKAGES=(g++ cmake ninja-build libgtest-dev libgmock-dev qt6-base-dev
                qt6-base-private-dev libgl-dev "${FONT_PACKAGES[@]}" fontconfig librsvg2-bin)

# The number readers and writers every build compiles in, header-only: fast_float and fmt.
BUILD_PACKAGES+=(libfast-float-dev libfmt-dev)

# What the web edition's build and tests need besides: emscripten (with Node.js, which runs the
# tests, and node-acorn, which its optimiser needs) and GoogleTest's sources to build for it.
WEB_PACKAGES=(emscripten nodejs node-acorn googletest)

# What the fuzzers need besides: clang with libFuzzer and the sanitizers' runtimes.
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)
# And llvm-symbolizer, with which the sanitizers name the source lines of a report.
FUZZ_PACKAGES+=(llvm-14)

# What the benchmarks need besides: Google Benchmark, and for the start-up comparison an X
# server of its own, the X client library map-timer is built on, and Python for the script.
BENCH_PACKAGES=(libbenchmark-dev pkgconf libxcb1-dev xvfb python3)

# The X client library, with which the program checks that it can open the display.
BUILD_PACKAGES+=(libxcb1-dev)

# Qt's own translations, which the program loads for the user's language and its tests read.
BUILD_PACKAGES+=(qt6-translations-l10n)

# What the tests need besides: the validators of the installed menu entry and metadata; and for
# starting the real program, a private X server (xvfb-run), the X tools that read its window,
# D-Bus's autolaunch, which the program must not set off, and a session bus of its own.
TEST_PACKAGES=(desktop-file-utils appstream xvfb xauth x11-utils dbus-x11 dbus-daemon dbus-bin)
# The X server's own fonts (its default font "fixed"), which it only recommends.
TEST_PACKAGES+=(xfonts-base)
# The Adwaita style, light and dark, in which the window's text room and keyboard are tested as
# GNOME shows them.
TEST_PACKAGES+=(adwaita-qt6)

# And for the screen reader's view of it: the accessibility bus and its Python bindings, the
# Chinese locale's sources, and xdotool to type as a user.
TEST_PACKAGES+=(at-spi2-core python3-pyatspi locales xdotool)

# What a reviewer's checks need: the C++ formatter (the style is in .clang-format) and the
# shell scripts' linter.
CHECK_PACKAGES=(clang-format shellcheck)

# What making and checking the Debian package needs besides: dpkg-shlibdeps, which CPack runs
# (with file) to find the dependencies, and lintian.
PACKAGE_PACKAGES=(dpkg-dev file lintian)

# What the Windows build needs besides: the MinGW-w64 cross compiler (posix threads), the host
# Qt tools (moc, rcc, uic) of the same version as the Qt built for Windows, dpkg-source to
# unpack Debian's Qt source, NSIS for the installer and icotool for the program's icon; for its
# tests Wine, an X server of their own, xdotool to drive the program, imagemagick for its
# screenshot and fontTools to name a face.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix qt6-base-dev qt6-base-dev-tools dpkg-dev nsis
                  icoutils wine wine64 xvfb xdotool imagemagick python3-fonttools
                  qt6-translations-l10n)

# configure_and_build FOLDER [CMAKE_ARGUMENTS...]: a build of its own, not one of the presets.
configure_and_build() {
    say "Configuring with CMake into $1/"
    cmake -S . -B "$1" -G Ninja "${@:2}"
    say "Building in $1/"
    cmake --build "$1"
}

# What the calculator's page needs besides: fontTools with brotli, which cut its faces down and
# write them as WOFF2 (brotli also writes the compressed copies of the site's files), Pillow,
# which gives the app's icons a palette, and Python, which serves the site.
WEB_PACKAGES+=(python3-fonttools python3-brotli python3-pil python3)

# What the browser player needs besides: Chromium, Firefox (the page checks run in both), and
# node with npm, which install and run its driver. node and npm may come from elsewhere than Debian (NodeSource, say): only where the
# commands are missing are Debian's packages installed.
BROWSER_PACKAGES=(chromium firefox-esr)
# Chromium's setuid sandbox, which it needs where the kernel lets no plain user make a user
# namespace (Chromium then says "No usable sandbox!" and ends at once).
BROWSER_PACKAGES+=(chromium-sandbox)
command -v node >/dev/null || BROWSER_PACKAGES+=(nodejs)
command -v npm >/dev/null || BROWSER_PACKAGES+=(npm)
