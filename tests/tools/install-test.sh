#!/bin/sh
# Usage: install-test.sh BUILD_DIR ROUNDTRIP_TOOL
# Installs into a fresh prefix, checks what a desktop needs there, then starts the installed
# program from PATH and has it play a clip, its media module opened from where it was installed.
# The round-trip tool, put beside the installed program, imports through that module. With the
# module renamed away, both still run: the program plays a clip, the tool's plain round trip
# works, and its --import says what is missing.
set -u
build=$1
tool=$2
# Without links in it, so that it reads as the tool names its folders.
root=$(realpath "$(mktemp -d)")
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
crlf() { printf '%s\r\n' "$@"; }

cmake --install "$build" --prefix "$root/usr" >/dev/null || fail "cmake --install failed"
"$(dirname "$0")/installed-files.sh" "$root" || failures=$((failures + $?))
modules=$root/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/vantrel
module=$modules/vantrel-media.so

# The installed program, started from PATH, plays a clip.
PATH=$root/usr/bin:$PATH "$(dirname "$0")/plays-clip.sh" vantrel "$module" ||
    fail "the installed program did not play a clip"

cp "$tool" "$root/usr/bin/vantrel-roundtrip" || fail "the tool could not be put beside the program"
printf 'WEBVTT\n\n00:00:01.000 --> 00:00:02.000\none\n' >"$root/in.vtt"
crlf 1 "00:00:01:000 --> 00:00:02:000" "one" "" >"$root/in.srt"
"$root/usr/bin/vantrel-roundtrip" --import "$root/in.vtt" "$root/out.srt" 2>/dev/null ||
    fail "the tool beside the installed program did not import"
cmp -s "$root/in.srt" "$root/out.srt" || fail "wrong import: $(cat "$root/out.srt")"

mv "$module" "$module.away" || fail "the module could not be renamed"
PATH=$root/usr/bin:$PATH "$(dirname "$0")/plays-clip.sh" vantrel ||
    fail "the installed program without its module did not play a clip"
rm -f "$root/out.srt"
"$root/usr/bin/vantrel-roundtrip" "$root/in.srt" "$root/out.srt" 2>"$root/err" ||
    fail "the tool without the module did not round-trip: $(cat "$root/err")"
cmp -s "$root/in.srt" "$root/out.srt" || fail "wrong round trip without the module"
"$root/usr/bin/vantrel-roundtrip" --import "$root/in.vtt" "$root/out.srt" 2>"$root/err"
[ $? -eq 1 ] || fail "an import without the module did not exit 1"
expected="Error: This needs the sound and video module vantrel-media.so, which is not installed: \
it is not in $root/usr/bin, $modules."
[ "$(cat "$root/err")" = "$expected" ] || fail "wrong message without the module: $(cat "$root/err")"

[ "$failures" -eq 0 ] && echo "install checks passed"
exit "$failures"
