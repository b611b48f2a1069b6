#!/usr/bin/env bash
# The developers' guide's commands run as written: every ```sh block that follows a line
# "<!-- guide-check" in docs/DEVELOPING.md is run from the top of the source folder, each block
# in a shell of its own that stops at the first command that fails. So that this test stays
# cheap and runs inside CTest, the build commands are only checked, not carried out: `cmake
# --preset P` loads the preset's cache without configuring (-N), `cmake --build` is ninja's dry
# run (-- -n), and `ctest` lists the tests it would run (--show-only), which must be some. A
# block whose commands name a player that is not built (browser-script without the page) is
# left out, and the test then reports a skip (77) where nothing failed.
#
#   guide_commands_test.sh SOURCE_FOLDER
set -uo pipefail
source_folder=$1
guide=$source_folder/docs/DEVELOPING.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The marked blocks, one file each: comments after a command dropped, continued lines joined.
awk -v out="$work/block" '
    /^<!-- guide-check/ { marked = 1; next }
    marked && /^```sh/ { inside = 1; marked = 0; count++; file = out "-" count ".sh"; printf "" >file; next }
    inside && /^```/ { inside = 0; close(file); next }
    inside { print >>file }
' "$guide"
blocks=("$work"/block-*.sh)
[ -e "${blocks[0]}" ] || { echo "FAIL: no block in $guide is marked <!-- guide-check -->"; exit 1; }

failed=0
skipped=0
for block in "${blocks[@]}"; do
    script=$block.run
    {
        echo 'set -euo pipefail'
        # shellcheck disable=SC2016  # for the block's shell
        echo 'cd "$1"'
        sed -E -e ':join' -e '/\\$/{N; s/\\\n[[:space:]]*/ /; b join}' "$block" |
            sed -E -e 's/[[:space:]]+#[^'\''"]*$//' \
                -e 's/^(cmake --preset [^ ]+)$/\1 -N >\/dev\/null/' \
                -e 's/^(cmake --build .*)$/\1 -- -n >\/dev\/null/' \
                -e 's/^(ctest .*)$/\1 --show-only | grep -E "^Total Tests: [1-9]"/'
    } >"$script"
    echo "--- $(basename "$block"):"
    sed -n '3,$p' "$script" | sed 's/^/    /'
    missing=$(grep -oE 'build/players/[a-z-]+' "$block" | sort -u | while read -r player; do
        [ -x "$source_folder/$player" ] || echo "$player"
    done)
    # The browser player plays the page that the everyday build found when it was configured,
    # and only then are the page's tests registered.
    if grep -q 'build/players/browser-script' "$block" &&
        ! ctest --test-dir "$source_folder/build" -N -L browser | grep -qE '^Total Tests: [1-9]'; then
        missing+=" build/players/browser-script (configured without build-web/site/)"
    fi
    if [ -n "$missing" ]; then
        echo "    left out: not built: $missing"
        skipped=1
        continue
    fi
    if ! bash "$script" "$source_folder" >"$work/output" 2>&1; then
        echo "FAIL: the block above does not run as written:"
        tail -n 20 "$work/output" | cut -c1-300 | sed 's/^/    /'
        failed=1
    fi
done
[ "$failed" -eq 0 ] || exit 1
[ "$skipped" -eq 0 ] || exit 77
echo "every marked block of the guide ran"
