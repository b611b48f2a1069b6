#!/usr/bin/env bash
# Builds the calculator (the preset "default", in build/) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

need_packages "${BUILD_PACKAGES[@]}"
say "Configuring and building the calculator in build/"
cmake --preset default >/dev/null
cmake --build --preset default
say "Starting the calculator"
exec build/app/wage-tax-calculator
