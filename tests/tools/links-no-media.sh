#!/bin/sh
# Usage: links-no-media.sh PROGRAM...
# Fails, naming them, when a program maps FFmpeg's or FFTW's libraries at its start: they load
# with the media module, when a command first needs them.
set -u
failures=0
for program in "$@"; do
    libraries=$(ldd "$program" 2>&1) || {
        echo "FAIL: ldd cannot read $program: $libraries"
        failures=$((failures + 1))
        continue
    }
    found=$(printf '%s\n' "$libraries" | awk '{print $1}' | grep -E '^lib(av|sw|postproc|fftw)')
    if [ -n "$found" ]; then
        echo "FAIL: $program links" $found
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] && echo "no FFmpeg or FFTW library in:" "$@"
exit "$failures"
