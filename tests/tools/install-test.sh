#!/bin/sh
# Usage: install-test.sh BUILD_DIR
# Installs into a fresh prefix, checks what a desktop needs there, then starts the installed
# program from PATH and has it play a clip.
set -u
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$root/usr" >/dev/null || fail "cmake --install failed"
"$(dirname "$0")/installed-files.sh" "$root" || failures=$((failures + $?))

# The installed program, started from PATH, plays a clip.
PATH=$root/usr/bin:$PATH "$(dirname "$0")/plays-clip.sh" vantrel ||
    fail "the installed program did not play a clip"

[ "$failures" -eq 0 ] && echo "install checks passed"
exit "$failures"
