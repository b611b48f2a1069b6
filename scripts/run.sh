#!/usr/bin/env bash
# Builds the calculator and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

need_packages "${BUILD_PACKAGES[@]}"
configure_and_build build
say "Starting the calculator"
exec build/app/wage-tax-calculator
