#!/bin/bash
# Usage: recovers-after-kill.sh PROGRAM
# Types entries into PROGRAM on a virtual X server as a user would, kills it with SIGKILL, and
# checks that the next start's File > Recover entries... brings back every entry added more than
# two seconds before the kill; then that Exit writes even the entry added just before it. Prints
# what it found; exits 0 only when all of it held.
set -u
program=$1
# shellcheck source=tests/tools/virtual-display.sh
. "$(dirname "$0")/virtual-display.sh"

need xdotool

start_display
export QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME='' XDG_STATE_HOME=$work/state
export XDG_RUNTIME_DIR=$work XDG_CACHE_HOME=$work/cache
recovery=$work/state/vantrel/recovery

start() {
    "$program" >>"$work/output" 2>&1 &
    pid=$!
    window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" --name '^Vantrel$' |
        head -1)
    [ -n "$window" ] || fail "the program showed no window: $(cat "$work/output")"
    xdotool windowfocus --sync "$window"
    # The menu bar takes what the window has above the 541 pixels of its controls.
    local height
    height=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
    bar=$((height - 541))
}

# Clicks into a field at its place in the window and types over what it holds.
type_into() {
    xdotool mousemove --window "$window" "$1" $((354 + bar)) click 1
    xdotool key ctrl+a
    xdotool type --delay 2 "$2"
}

add_entry() {
    type_into 50 "$1"
    type_into 560 "$2"
    type_into 200 "$3"
    xdotool key ctrl+Return
}

block() {
    printf '%s\r\n%s --> %s\r\n%s\r\n\r\n' "$@"
}

# The entry as a recovery copy holds it: the widths of its time fields and the lengths of its
# lines, its time line, its lines.
copied() {
    printf '2 2 2 3 2 2 2 3 %s 0\n%s --> %s\n%s\n\n' "${#3}" "$1" "$2" "$3"
}

expected=$(block 1 00:00:01:000 00:00:02:000 "entry one"
    block 2 00:00:03:000 00:00:04:000 "entry two"
    block 3 00:00:05:000 00:00:06:000 "entry three")
copy_of_three=$(printf 'Vantrel recovery copy 2\ncharset UTF-8\nentries 3\n'
    copied 00:00:01:000 00:00:02:000 "entry one"
    copied 00:00:03:000 00:00:04:000 "entry two"
    copied 00:00:05:000 00:00:06:000 "entry three")
# Whether the one copy in the recovery folder holds the first three entries.
copy_holds_three() {
    copies=("$recovery"/*.srt)
    [ -f "${copies[0]}" ] && [ "${#copies[@]}" -eq 1 ] &&
        cmp -s "${copies[0]}" <(printf '%s\n\n' "$copy_of_three")
}

start
add_entry 00:00:01:000 00:00:02:000 "entry one"
add_entry 00:00:03:000 00:00:04:000 "entry two"
add_entry 00:00:05:000 00:00:06:000 "entry three"
# The copy follows about two seconds after the last change; a sanitizer build may take longer.
sleep 2
for _ in $(seq 200); do
    copy_holds_three && break
    sleep 0.1
done
add_entry 00:00:07:000 00:00:08:000 "entry four"
kill -KILL "$pid"
wait "$pid" 2>/dev/null
pid=""

copies=("$recovery"/*.srt)
[ -f "${copies[0]}" ] || fail "no recovery copy after the kill"
[ "${#copies[@]}" -eq 1 ] || fail "more than one copy after the kill: ${copies[*]}"
copy_holds_three || fail "the copy lacks entries added before the kill: $(cat -v "${copies[0]}")"
[ "$(stat -c %a "$recovery")" = 700 ] || fail "the recovery folder is not private"
[ "$(stat -c %a "${copies[0]}")" = 600 ] || fail "the recovery copy is not private"
echo "the copy written before the kill holds the first three entries"

# The next start brings them back, and Save Subfile writes them.
start
file_menu 7
wait_for_dialog "Recover entries" "File > Recover entries..."
xdotool key Return
wait_gone '^Recover entries$' "the Recover entries dialog"
file_menu 2
wait_for_dialog "Save As" "File > Save Subfile"
choose_file "Save As" "$work/recovered.srt"
for _ in $(seq 100); do
    [ -s "$work/recovered.srt" ] && break
    sleep 0.1
done
# Saved, the list needs its copy no more.
cmp -s "$work/recovered.srt" <(printf '%s\n' "$expected") ||
    fail "Recover entries did not bring the copy back: $(cat -v "$work/recovered.srt" 2>&1)"
[ ! -e "${copies[0]}" ] || fail "the copy stayed after its list was saved"
echo "Recover entries brought the entries back"

# Exit writes the entry added just before it.
add_entry 00:00:09:000 00:00:10:000 "entry five"
file_menu 4
for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "File > Exit did not end the program"
wait "$pid" 2>/dev/null
pid=""
grep -l "entry five" "$recovery"/*.srt >/dev/null ||
    fail "Exit left the last entry out of the copies: $(ls -l "$recovery")"
echo "Exit wrote the entry added just before it"
