#!/bin/sh
# Usage: roundtrip-test.sh PATH-TO-vantrel-roundtrip
# The round-trip tool from outside: what it writes, what it says and how it exits.
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
crlf() { printf '%s\r\n' "$@"; }

crlf 1 "00:00:01,000 --> 00:00:02,000" "One" "" 2 "00:00:03,000 --> 00:00:04,500" "Two" "lines" "" \
    > "$work/in.srt"
crlf 7 "00:00:05,000 --> 00:00:06,000" "Three" "" > "$work/later.srt"
crlf 1 "00:00:04,000 --> 00:00:05,000" "Too early" "" > "$work/early.srt"

# Open, append, shift, save.
"$tool" "$work/in.srt" "$work/out.srt" --append "$work/later.srt" --shift 0 0 1 500 add \
    2>"$work/err" || fail "a clean run exited with $?"
expected=$(crlf 1 "00:00:02:500 --> 00:00:03:500" "One" "" 2 "00:00:04:500 --> 00:00:06:000" \
    "Two" "lines" "" 3 "00:00:06:500 --> 00:00:07:500" "Three" "")
[ "$(cat "$work/out.srt")" = "$expected" ] || fail "wrong output of a clean run"
[ -s "$work/err" ] && fail "a clean run printed: $(cat "$work/err")"

# An append stopped on the time order is reported and the run goes on.
"$tool" "$work/in.srt" "$work/out.srt" --append "$work/early.srt" 2>"$work/err" ||
    fail "an append out of order ended the run"
grep -qx "Error: The new time smaller than the old time!" "$work/err" ||
    fail "no time-order message: $(cat "$work/err")"

# An error skips the remaining steps, still saves the list, and exits 1: a failed shift moves
# nothing, and a failed append leaves the shift undone.
"$tool" "$work/in.srt" "$work/out.srt" --append "$work/later.srt" --shift 0 0 5 0 sub 2>"$work/err"
[ $? -eq 1 ] || fail "a failed shift did not exit 1"
grep -qx "Error: The shifted time is out of range!" "$work/err" ||
    fail "no range message: $(cat "$work/err")"
[ "$(grep -c -- '-->' "$work/out.srt")" -eq 3 ] || fail "the list was not saved after the error"
grep -q "^00:00:01:000 --> 00:00:02:000" "$work/out.srt" || fail "a failed shift moved an entry"

printf 'x\r\n' > "$work/bad.srt"
"$tool" "$work/in.srt" "$work/out.srt" --append "$work/bad.srt" --shift 0 0 1 0 add 2>"$work/err"
[ $? -eq 1 ] || fail "a failed append did not exit 1"
grep -qx "'x' is not a valid integer value" "$work/err" || fail "no message: $(cat "$work/err")"
grep -q "^00:00:01:000 --> 00:00:02:000" "$work/out.srt" || fail "the shift ran after the error"

"$tool" "$work/missing.srt" "$work/out.srt" 2>"$work/err"
[ $? -eq 1 ] || fail "a missing input did not exit 1"
grep -qx "File not found" "$work/err" || fail "no 'File not found': $(cat "$work/err")"
[ -e "$work/out.srt" ] && [ ! -s "$work/out.srt" ] || fail "the empty list was not saved"

# Lines past an entry's second are dropped, said once on stderr, and the run still succeeds.
crlf 1 "00:00:01,000 --> 00:00:02,000" "one" "two" "three" "" > "$work/three.srt"
crlf 5 "00:00:03,000 --> 00:00:04,000" "four" "five" "six" "" > "$work/three-more.srt"
"$tool" "$work/three.srt" "$work/out.srt" --append "$work/three-more.srt" 2>"$work/err" ||
    fail "dropped third lines failed the run"
[ "$(cat "$work/err")" = "Some entries had more than two lines of text; only the first two were kept." ] ||
    fail "wrong notice of dropped lines: $(cat "$work/err")"
[ "$(grep -c -- '-->' "$work/out.srt")" -eq 2 ] || fail "the entries with third lines were not saved"

# A file size limit far below the output, with the signal it raises at its default action, as a
# shell starts the tool: the save fails with a message, the old file stays, nothing else is left.
i=0
while [ $i -lt 3000 ]; do
    i=$((i + 1))
    crlf $i "00:00:01,000 --> 00:00:02,000" "a line of text that takes some room in the file" ""
done > "$work/big.srt"
mkdir "$work/limited"
crlf 1 "00:00:01:000 --> 00:00:02:000" "old" "" > "$work/limited/out.srt"
cp "$work/limited/out.srt" "$work/old.srt"
(ulimit -f 32 && env --default-signal=XFSZ "$tool" "$work/big.srt" "$work/limited/out.srt") \
    2>"$work/err"
[ $? -eq 1 ] || fail "a save over the size limit did not exit 1"
grep -qx "I/O error 27" "$work/err" || fail "no 'I/O error 27': $(cat "$work/err")"
cmp -s "$work/old.srt" "$work/limited/out.srt" || fail "the size limit damaged the old file"
[ "$(ls -A "$work/limited")" = "out.srt" ] || fail "left behind: $(ls -A "$work/limited")"

# Another frame rate: every time t becomes t * 25 * 1001 / 24000, rounded to the millisecond.
"$tool" "$work/in.srt" "$work/out.srt" --frame-rate 25 23.976 2>"$work/err" ||
    fail "a frame rate change exited with $?"
expected=$(crlf 1 "00:00:01:043 --> 00:00:02:085" "One" "" 2 "00:00:03:128 --> 00:00:04:692" \
    "Two" "lines" "")
[ "$(cat "$work/out.srt")" = "$expected" ] || fail "wrong frame rate change: $(cat "$work/out.srt")"

# The steps run in their own order whatever the order of the options: the rate, then the shift.
"$tool" "$work/in.srt" "$work/out.srt" --shift 0 0 1 0 add --frame-rate 50 25 2>"$work/err" ||
    fail "a frame rate change and a shift exited with $?"
grep -q "^00:00:03:000 --> 00:00:05:000" "$work/out.srt" || fail "the shift came before the rate"

# Fixing the timing: a gap of one frame widened to two, a short entry at the end lengthened, and
# 34 letters with combining accents over two seconds left alone, as they read at 17 a second.
accents=$(printf 'e\314\201%.0s' $(seq 34))
crlf 1 "00:00:01:000 --> 00:00:03:000" "$accents" "" 2 "00:00:03:040 --> 00:00:03:300" "short" "" \
    > "$work/problems.srt"
"$tool" "$work/problems.srt" "$work/out.srt" --fix-timing 2>"$work/err" ||
    fail "fixing the timing exited with $?"
expected=$(crlf 1 "00:00:01:000 --> 00:00:02:960" "$accents" "" 2 "00:00:03:040 --> 00:00:03:874" \
    "short" "")
[ "$(cat "$work/out.srt")" = "$expected" ] || fail "wrong timing fix: $(cat "$work/out.srt")"
[ -s "$work/err" ] && fail "fixing the timing printed: $(cat "$work/err")"

# A rate that would take a time past 99:59:59:999 changes nothing, says why and exits 1.
crlf 1 "98:00:00:000 --> 98:00:01:000" "late" "" > "$work/late.srt"
"$tool" "$work/late.srt" "$work/out.srt" --frame-rate 25 24 --fix-timing 2>"$work/err"
[ $? -eq 1 ] || fail "a refused frame rate did not exit 1"
grep -qx "Error: The new times would fall outside 00:00:00:000 to 99:59:59:999! Nothing was changed." \
    "$work/err" || fail "no range message: $(cat "$work/err")"
cmp -s "$work/late.srt" "$work/out.srt" || fail "a refused frame rate changed the list"

# With a video's shot changes (a keyframe each second at 25 frames a second): a start three frames
# after one goes onto it, a finish one frame after the next goes two frames before it.
if command -v ffmpeg >/dev/null 2>&1; then
    ffmpeg -nostdin -v error -y -f lavfi -i testsrc=duration=4:size=160x120:rate=25 \
        -c:v mpeg4 -g 25 "$work/keyframes.avi" || fail "ffmpeg could not make a clip"
    crlf 1 "00:00:01:120 --> 00:00:02:040" "Hi" "" > "$work/shots.srt"
    "$tool" "$work/shots.srt" "$work/out.srt" --fix-timing --shot-changes "$work/keyframes.avi" \
        2>"$work/err" || fail "fixing onto shot changes exited with $?: $(cat "$work/err")"
    expected=$(crlf 1 "00:00:01:000 --> 00:00:01:920" "Hi" "")
    [ "$(cat "$work/out.srt")" = "$expected" ] ||
        fail "wrong fix onto shot changes: $(cat "$work/out.srt")"
    "$tool" "$work/shots.srt" "$work/out.srt" --fix-timing --shot-changes "$work/shots.srt" \
        2>"$work/err"
    [ $? -eq 1 ] || fail "shot changes of a file that is no video did not exit 1"
    grep -q "^Error: The shot changes could not be read from $work/shots.srt" "$work/err" ||
        fail "no message for a file that is no video: $(cat "$work/err")"
else
    fail "ffmpeg is missing: run scripts/install-deps"
fi
"$tool" "$work/in.srt" "$work/out.srt" --shot-changes "$work/in.srt" 2>/dev/null
[ $? -eq 2 ] || fail "shot changes without --fix-timing did not exit 2"

"$tool" "$work/in.srt" "$work/out.srt" --frame-rate 25 fast 2>/dev/null
[ $? -eq 2 ] || fail "a rate that is no rate did not exit 2"

"$tool" only-one-argument 2>/dev/null
[ $? -eq 2 ] || fail "a wrong command line did not exit 2"

[ "$failures" -eq 0 ] && echo "all round-trip tool checks passed"
exit "$failures"
