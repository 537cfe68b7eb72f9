#!/bin/sh
# Usage: installed-files.sh ROOT
# Checks what an installation under ROOT/usr gives a desktop: the program, without FFmpeg's or
# FFTW's libraries, and its media module that has them, a valid menu entry that starts it with
# its icon, a valid software-centre description of that entry, the manual page and Debian's
# copyright and changelog. Prints a FAIL line for each fault; the status is their
# number.
set -u
usr=$1/usr
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

id=org.vantrel.Vantrel
if [ ! -f "$usr/bin/vantrel" ] || [ ! -x "$usr/bin/vantrel" ]; then
    fail "no executable bin/vantrel"
fi
"$(dirname "$0")/links-no-media.sh" "$usr/bin/vantrel" || failures=$((failures + 1))
module=$usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/vantrel/vantrel-media.so
if [ -f "$module" ]; then
    # Read by the loader, never run.
    [ "$(stat -c %a "$module")" = 644 ] || fail "the media module's mode is $(stat -c %a "$module")"
    ldd "$module" | grep -q 'libavformat' || fail "the media module does not link FFmpeg"
else
    fail "no media module $module"
fi
entry=$usr/share/applications/$id.desktop
if [ -f "$entry" ]; then
    grep -qx "Exec=vantrel" "$entry" || fail "the menu entry does not start vantrel"
    grep -qx "Icon=vantrel" "$entry" || fail "the menu entry names another icon"
    desktop-file-validate "$entry" || fail "the menu entry is not valid"
else
    fail "no menu entry $id.desktop"
fi
[ -f "$usr/share/icons/hicolor/scalable/apps/vantrel.svg" ] || fail "no icon"
# Also finds the menu entry that the description names.
appstreamcli validate-tree --no-net "$1" >/dev/null ||
    fail "the description is not valid: $(appstreamcli validate-tree --no-net "$1" 2>&1)"
grep -q "<id>$id</id>" "$usr/share/metainfo/$id.metainfo.xml" 2>/dev/null ||
    fail "no description with the menu entry's name as its id"
man=$usr/share/man/man1/vantrel.1.gz
if [ -f "$man" ]; then
    warnings=$(zcat "$man" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "the manual page has faults: $warnings"
else
    fail "no manual page"
fi
grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
    "$usr/share/doc/vantrel/copyright" 2>/dev/null || fail "no machine-readable copyright"
[ -f "$usr/share/doc/vantrel/changelog.gz" ] || fail "no changelog"
exit "$failures"
