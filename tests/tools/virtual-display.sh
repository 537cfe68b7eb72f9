# shellcheck shell=bash
# Sourced by the scripts that drive the program on a virtual X server: their work folder, the
# program (pid) and the server stopped and the folder removed on exit, and the server itself.
work=$(mktemp -d)
xvfb=""
pid=""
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
