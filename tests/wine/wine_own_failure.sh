#!/usr/bin/env bash
# wine_own_failure.sh KIND MARK EMULATOR... PROGRAM [ARGUMENT...]
#
# Stands in for the emulator as Wine behaves in one of its own rare failures, the first time a
# program is played each way (with no option after it, or with the options it is given) while
# the file MARK, named for those options, does not exist; it then makes that file. Every other
# time it runs the rest of its command line, the real emulator and the program.
#
# KIND "start": Wine cannot map the memory that Windows shares with every program, and the run
# ends at once with status 1 and Wine's message. KIND "end": the program runs and prints all it
# has to, and the run ends with status 127 and the Linux loader's failed check.
set -euo pipefail
kind=$1
mark=$2
shift 2
options=()
for ((at = $#; at > 0; --at)); do
    if [[ ${!at} == *.exe ]]; then
        options=("${@:at+1}")
        break
    fi
done
if ((at > 0)); then
    mark+=$(printf '%s' "${options[@]}" | tr -c 'a-z0-9' '-')
    if [ ! -e "$mark" ]; then
        : >"$mark"
        if [ "$kind" = start ]; then
            echo "err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018" >&2
            exit 1
        fi
        "$@" || true
        echo "Inconsistency detected by ld.so: dl-fini.c: 87: _dl_fini: Assertion \`i < nloaded' failed!" >&2
        exit 127
    fi
fi
exec "$@"
