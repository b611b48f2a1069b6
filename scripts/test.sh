#!/usr/bin/env bash
# Builds the calculator and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

need_packages "${BUILD_PACKAGES[@]}"
configure_and_build build
say "Running every test"
ctest --test-dir build --output-on-failure -j "$(nproc)"
