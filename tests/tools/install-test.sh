#!/bin/sh
# Usage: install-test.sh BUILD_DIR
# Installs into a fresh prefix and checks what a desktop needs: the program on PATH, a valid menu
# entry that names it, and its icon; then starts the installed program.
set -u
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
[ -x "$prefix/bin/vantrel" ] || fail "no executable bin/vantrel"
entry=$prefix/share/applications/vantrel.desktop
[ -f "$entry" ] || fail "no menu entry"
[ -f "$prefix/share/icons/hicolor/scalable/apps/vantrel.svg" ] || fail "no icon"
grep -qx "Exec=vantrel" "$entry" || fail "the menu entry does not start vantrel"
grep -qx "Icon=vantrel" "$entry" || fail "the menu entry names another icon"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "the menu entry is not valid"
fi

# The installed program starts from PATH and keeps running until it is ended.
PATH=$prefix/bin:$PATH QT_QPA_PLATFORM=offscreen timeout 3 vantrel >/dev/null 2>&1
[ $? -eq 124 ] || fail "the installed program did not keep running"

[ "$failures" -eq 0 ] && echo "install checks passed"
exit "$failures"
