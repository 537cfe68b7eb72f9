#!/bin/sh
# Usage: install-test.sh BUILD_DIR
# Installs into a fresh prefix, checks what a desktop needs there, then starts the installed
# program from PATH.
set -u
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$root/usr" >/dev/null || fail "cmake --install failed"
"$(dirname "$0")/installed-files.sh" "$root" || failures=$((failures + $?))

# The installed program starts from PATH and keeps running until it is ended.
PATH=$root/usr/bin:$PATH QT_QPA_PLATFORM=offscreen timeout 3 vantrel >/dev/null 2>&1
[ $? -eq 124 ] || fail "the installed program did not keep running"

[ "$failures" -eq 0 ] && echo "install checks passed"
exit "$failures"
