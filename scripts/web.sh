#!/usr/bin/env bash
# Builds the calculator's page into build-web/site/ (the web preset: the window's logic as
# WebAssembly, the page, its faces, its service worker and the compressed copies of its files)
# and serves that folder on 127.0.0.1 until Ctrl+C with scripts/serve_site.py, which sends the
# compressed copies and nothing from outside the folder. The port is 8000, or the one given:
# bash scripts/web.sh [PORT]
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
exec python3 scripts/serve_site.py build-web/site "$port"
