#!/usr/bin/env bash
# Builds the calculator's page into build-web/site/ (the web preset: the window's logic as
# WebAssembly, the page, its faces) and serves that folder on 127.0.0.1 with Python's web
# server until Ctrl+C. The port is 8000, or the one given: bash scripts/web.sh [PORT]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

port=${1:-8000}
if ! [[ $port =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
    echo "usage: bash scripts/web.sh [PORT]   (PORT from 1 to 65535, 8000 if none)" >&2
    exit 2
fi

need_packages "${BUILD_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
say "Configuring the web build into build-web/"
cmake --preset web
say "Building the page into build-web/site/"
cmake --build --preset web --target site
say "Serving the calculator at http://127.0.0.1:$port/ (Ctrl+C stops)"
exec python3 -m http.server --bind 127.0.0.1 --directory build-web/site "$port"
