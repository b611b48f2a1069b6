# Shared by the run and test commands: say what is happening, and install missing Debian
# packages with apt-get (directly as root, through sudo otherwise).

say() { printf '==> %s\n' "$*"; }

need_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    if [ ${#missing[@]} -eq 0 ]; then
        say "Debian packages present: $*"
        return
    fi
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    say "Installing Debian packages: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}

# What every build needs: the compiler, CMake, Qt 6 Widgets (and Qt's window-system interface,
# through which the real-window player turns the mouse wheel and closes the frame as the
# window system would), the fonts the window asks for, and rsvg-convert to draw the
# installed icons.
BUILD_PACKAGES=(g++ cmake ninja-build libgtest-dev libgmock-dev qt6-base-dev
                qt6-base-private-dev libgl-dev
                fonts-arphic-uming fonts-arphic-ukai fonts-liberation
                librsvg2-bin)

# What the fuzzers need besides: clang with libFuzzer and the sanitizers' runtimes.
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)

# What the benchmarks need besides: Google Benchmark, and for the start-up comparison an X
# server of its own, the X client library map-timer is built on, and Python for the script.
BENCH_PACKAGES=(libbenchmark-dev pkgconf libxcb1-dev xvfb python3)

# What the tests need besides: the validators of the installed menu entry and metadata.
TEST_PACKAGES=(desktop-file-utils appstream)

# What making and checking the Debian package needs besides: dpkg-shlibdeps, which CPack runs
# (with file) to find the dependencies, and lintian.
PACKAGE_PACKAGES=(dpkg-dev file lintian)

# What the Windows build needs besides: the MinGW-w64 cross compiler (posix threads), the host
# Qt tools (moc, rcc, uic) of the same version as the Qt built for Windows, dpkg-source to
# unpack Debian's Qt source, and NSIS for the installer; for its tests Wine, an X server of their
# own, xdotool to drive the program, imagemagick for its screenshot and fontTools to name a face.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix qt6-base-dev qt6-base-dev-tools dpkg-dev nsis
                  wine wine64 xvfb xdotool imagemagick python3-fonttools)

configure_and_build() {
    say "Configuring with CMake into $1/"
    cmake -S . -B "$1" -G Ninja "${@:2}"
    say "Building in $1/"
    cmake --build "$1"
}
