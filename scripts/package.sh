#!/usr/bin/env bash
# Builds the Debian package of the calculator in build-package/ and checks it: the installation
# tests on this build, then the package as users' tools see it: exactly the installed files, the
# font packages among its dependencies, the menu entry through desktop-file-validate, the
# metadata through appstreamcli and the whole package through lintian. Names the .deb last.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
# Built as Debian builds its own packages: optimised, with the hardening flags of dpkg-buildflags
# (stack protector, fortified functions, read-only relocations, bind now).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
configure_and_build build-package -DCMAKE_BUILD_TYPE=Release -DWAGE_TAX_BUILD_APP=ON \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
say "Checking the installation of this build"
ctest --test-dir build-package -L packaging --output-on-failure
say "Making the Debian package"
rm -f build-package/*.deb
(cd build-package && cpack -G DEB)
debs=(build-package/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "expected one .deb in build-package/, found: ${debs[*]}" >&2
    exit 1
fi
deb=${debs[0]}

failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

say "Checking $deb"
dpkg-deb --info "$deb"

# Only what a user needs: the installed files, under /usr, nothing else.
expected=$(sed 's|^|usr/|' build-package/packaging/installed-files | LC_ALL=C sort)
contents=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | LC_ALL=C sort)
if [ "$expected" != "$contents" ]; then
    fail "the package's files differ from packaging/installed-files.in:"
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$contents") >&2 || true
fi

depends=$(dpkg-deb --field "$deb" Depends)
for font in "${FONT_PACKAGES[@]}"; do
    grep -qE "(^|, )$font(,|$| )" <<<"$depends" || fail "the package does not depend on $font"
done
grep -q 'libqt6widgets6' <<<"$depends" || fail "the package does not depend on libqt6widgets6"
grep -qE '(^|, )qt6-translations-l10n(,|$| )' <<<"$depends" ||
    fail "the package does not depend on qt6-translations-l10n"

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb --extract "$deb" "$tree"
say "desktop-file-validate"
desktop-file-validate "$tree"/usr/share/applications/*.desktop || fail "desktop-file-validate"
say "appstreamcli validate --no-net"
appstreamcli validate --no-net "$tree"/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli"
say "lintian"
lintian --fail-on error --tag-display-limit 0 --display-info "$deb" || fail "lintian reports errors"

[ "$failed" -eq 0 ] || exit 1
say "Built and checked: $deb"
