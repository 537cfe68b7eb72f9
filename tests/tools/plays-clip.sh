#!/bin/bash
# Usage: plays-clip.sh PROGRAM [MODULE]
# Starts PROGRAM on a virtual X server as a user would, opens a generated clip through
# File > Open video with the mouse and the keyboard, and checks that the picture moves: the
# window is the program's main window with its menu, and its player really plays. With MODULE,
# also that the program opened that file as its media module for the clip. Prints what it found;
# exits 0 only when all of that held.
set -u
program=$1
module=${2:-}
# shellcheck source=tests/tools/virtual-display.sh
. "$(dirname "$0")/virtual-display.sh"

need xdotool xwd ffmpeg python3
clip=$work/clip.mkv
ffmpeg -v error -f lavfi -i testsrc=duration=20:size=320x240:rate=25 -c:v mpeg4 -q:v 4 "$clip" ||
    fail "ffmpeg could not make the test clip"

start_display
# Qt's own file dialog, whatever desktop the machine has.
export QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=
XDG_RUNTIME_DIR=$work "$program" >"$work/output" 2>&1 &
pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" --name '^Vantrel$' | head -1)
[ -n "$window" ] || fail "the program showed no window: $(cat "$work/output")"

# The menu bar's first title is File, its first item Open video.
file_menu 1
wait_for_dialog Open "File > Open video"
choose_file Open "$clip"

# Two pictures of the video's middle a second apart: a playing clip differs between them.
sleep 3
xwd -silent -id "$window" >"$work/first.xwd" || fail "no picture of the window"
sleep 1
xwd -silent -id "$window" >"$work/second.xwd" || fail "no picture of the window"
changed=$(python3 - "$work/first.xwd" "$work/second.xwd" <<'EOF'
import struct, sys

def pixels(name):
    data = open(name, "rb").read()
    header = struct.unpack(">25I", data[:100])
    size, width, height = header[0], header[4], header[5]
    bytes_per_line, colours = header[12], header[19]
    start = size + colours * 12
    return data[start:], bytes_per_line, width, height

a, line, width, height = pixels(sys.argv[1])
b = pixels(sys.argv[2])[0]
step = line // width
# The picture spans 96..513 across and the menu bar plus -8..273 down; its middle, well inside.
changed = 0
for y in range(70, min(220, height)):
    for x in range(150, min(450, width)):
        at = y * line + x * step
        changed += a[at:at + step] != b[at:at + step]
print(changed)
EOF
)
echo "pixels of the picture that changed in a second: $changed"
[ "${changed:-0}" -gt 100 ] || fail "the picture did not move: the clip does not play"
if [ -n "$module" ]; then
    grep -qF " $module" "/proc/$pid/maps" ||
        fail "the program did not open its media module $module for the clip"
fi
stop "$pid"
pid=""
[ ! -s "$work/output" ] || fail "the program printed: $(cat "$work/output")"
echo "the program played the clip"
