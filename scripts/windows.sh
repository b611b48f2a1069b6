#!/usr/bin/env bash
# The Windows build by itself: the static Qt for Windows, built once and cached
# (scripts/windows-qt.sh), then the preset "windows": the cross build in build-windows/ with the
# installer and the zip, and every Windows test under Wine on a desktop of the tests' own.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

need_packages "${BUILD_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
bash scripts/windows-qt.sh --no-install
say "Configuring and building the preset windows in build-windows/"
cmake --preset windows >/dev/null
cmake --build --preset windows
say "Running every Windows test under Wine"
ctest --preset windows
