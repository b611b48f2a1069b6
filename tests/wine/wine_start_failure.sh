#!/usr/bin/env bash
# wine_start_failure.sh MARK EMULATOR... PROGRAM [ARGUMENT...]
#
# Stands in for the emulator as Wine behaves when it cannot map the memory that Windows shares
# with every program: the first time a program is played (run with no option after it) while
# the file MARK does not exist, it ends at once with status 1 and Wine's message, and makes
# MARK; every other time it runs the rest of its command line, the real emulator and the
# program.
set -euo pipefail
mark=$1
shift
if [[ ${*: -1} == *.exe ]] && [ ! -e "$mark" ]; then
    : >"$mark"
    echo "err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018" >&2
    exit 1
fi
exec "$@"
