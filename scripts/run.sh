#!/usr/bin/env bash
# Builds the calculator alone (its target in the preset "default", in build/: not the tests or
# the scenario players, so that nothing but Debian's packages is needed) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

need_packages "${BUILD_PACKAGES[@]}"
say "Configuring and building the calculator in build/"
cmake --preset default >/dev/null
cmake --build --preset default --target wage-tax-calculator
say "Starting the calculator"
exec build/app/wage-tax-calculator
