#!/usr/bin/env bash
# wine_start_failure.sh MARK EMULATOR... PROGRAM [ARGUMENT...]
#
# Stands in for the emulator as Wine behaves when it cannot map the memory that Windows shares
# with every program: the first time a program is played each way (with no option after it,
# or with the options it is given) while the file MARK, named for those options, does not
# exist, it ends at once with status 1 and Wine's message, and makes that file; every other
# time it runs the rest of its command line, the real emulator and the program.
set -euo pipefail
mark=$1
shift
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
        echo "err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018" >&2
        exit 1
    fi
fi
exec "$@"
