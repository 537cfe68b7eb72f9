# shellcheck shell=bash
# Sourced by the scripts that drive the program on a virtual X server: their work folder, the
# program (pid) and the server stopped and the folder removed on exit, the server itself, and
# ways to wait for the program's windows (its main window's id in window).
work=$(mktemp -d)
xvfb=""
pid=""
window=""
stop() {
    kill "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}
# shellcheck disable=SC2317 # run by the trap
cleanup() {
    [ -z "$pid" ] || stop "$pid"
    [ -z "$xvfb" ] || stop "$xvfb"
    rm -rf -- "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

# Fails naming the first of the tools that is missing.
need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps"
    done
}

# Starts Xvfb and exports DISPLAY for it.
start_display() {
    need Xvfb
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "the virtual X server did not start"
    DISPLAY=:$(cat "$work/display")
    export DISPLAY
}

# The program's visible windows other than the main one whose title matches, one id per line.
other_windows() {
    xdotool search --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | grep -vx "$window"
}

# Whether, within this many tenths of a second, a window other than the main one whose title
# matches comes to be shown or gone; a slow build (the sanitizers) may take seconds where a
# release build takes none.
windows_become() {
    for _ in $(seq "$3"); do
        if other_windows "$2" >/dev/null; then
            [ "$1" = shown ] && return 0
        else
            [ "$1" = gone ] && return 0
        fi
        sleep 0.1
    done
    return 1
}

wait_shown() {
    windows_become shown "$1" 300 || fail "$2 showed no window"
}

wait_gone() {
    windows_become gone "$1" 300 || fail "$2 stayed open"
}

# The File menu's item at this place, by the keyboard, once no other window is open. The menu's
# pop-up carries the program's name as its title (and xdotool matches titles in any case).
file_menu() {
    xdotool mousemove --window "$window" 12 10 click 1
    wait_shown '^vantrel$' "a click on File"
    for _ in $(seq "$1"); do
        xdotool key Down
    done
    xdotool key Return
}

# Waits for the dialog with this title and gives it the keyboard, as a window manager would; on a
# busy machine the program's own request for it can come after the first keys.
wait_for_dialog() {
    wait_shown "^$1\$" "$2"
    xdotool windowfocus --sync "$(other_windows "^$1\$" | head -1)"
    sleep 0.5
}

# Types a file's name into the file dialog with this title and presses Return until the dialog
# closes: when the name's completion list pops up late, the first Return only closes that list.
choose_file() {
    xdotool type --delay 2 "$2"
    for _ in $(seq 5); do
        xdotool key Return
        windows_become gone "^$1\$" 50 && return
    done
    fail "the dialog $1 stayed open with $2 typed"
}
