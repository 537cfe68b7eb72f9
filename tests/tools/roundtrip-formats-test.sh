#!/bin/sh
# Usage: roundtrip-formats-test.sh PATH-TO-vantrel-roundtrip
# The round-trip tool's --import and --export from outside: what it writes, says and exits with.
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
crlf() { printf '%s\r\n' "$@"; }

printf 'WEBVTT\n\n00:00:03.000 --> 00:00:04.000\nlater\n\n00:00:01.000 --> 00:00:02.500\n<i>first</i>\ntwo\nthree\n\n' \
    > "$work/in.vtt"
crlf 3 "00:00:05:000 --> 00:00:06:000" "appended" "" > "$work/later.srt"
crlf 1 "00:00:05:000 --> 00:00:06:000" "one" "" > "$work/one.srt"

# Import, then save as "Save Subfile" does; the notice goes to stderr.
"$tool" --import "$work/in.vtt" "$work/out.srt" 2>"$work/err" || fail "an import exited with $?"
expected=$(crlf 1 "00:00:01:000 --> 00:00:02:500" "first" "two three" "" 2 \
    "00:00:03:000 --> 00:00:04:000" "later" "")
[ "$(cat "$work/out.srt")" = "$expected" ] || fail "wrong output of an import: $(cat "$work/out.srt")"
[ "$(cat "$work/err")" = "Entries read: 2. Entries whose lines past the second were joined to the second: 1." ] ||
    fail "wrong notice: $(cat "$work/err")"

# Open, export; and import, append, shift and export in one run.
"$tool" "$work/one.srt" "$work/out.vtt" --export vtt 2>"$work/err" || fail "an export exited with $?"
[ "$(cat "$work/out.vtt")" = "$(printf 'WEBVTT\n\n00:00:05.000 --> 00:00:06.000\none\n')" ] ||
    fail "wrong export: $(cat "$work/out.vtt")"
[ -s "$work/err" ] && fail "an export printed: $(cat "$work/err")"
"$tool" --import "$work/in.vtt" "$work/out.ass" --append "$work/later.srt" \
    --shift 0 0 1 0 add --export ass 2>/dev/null || fail "a combined run exited with $?"
[ "$(grep -c '^Dialogue: ' "$work/out.ass")" -eq 3 ] || fail "wrong ASS: $(cat "$work/out.ass")"
grep -qx 'Dialogue: 0,0:00:06.00,0:00:07.00,Default,,0,0,0,,appended' "$work/out.ass" ||
    fail "the appended entry was not shifted: $(cat "$work/out.ass")"

# A file with nothing to import: the message, exit 1, and the empty list still written.
printf 'no subtitles here\n' > "$work/prose.txt"
"$tool" --import "$work/prose.txt" "$work/empty.vtt" --export vtt 2>"$work/err"
[ $? -eq 1 ] || fail "a failed import did not exit 1"
[ "$(cat "$work/err")" = "Error: The file is no subtitle file or video that can be imported." ] ||
    fail "wrong message: $(cat "$work/err")"
[ "$(cat "$work/empty.vtt")" = "WEBVTT" ] || fail "the empty list was not exported"

"$tool" "$work/one.srt" "$work/out.txt" --export txt 2>/dev/null
[ $? -eq 2 ] || fail "an unknown format did not exit 2"

[ "$failures" -eq 0 ] && echo "all import and export checks of the round-trip tool passed"
exit "$failures"
