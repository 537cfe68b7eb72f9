#!/bin/bash
# Usage: unprivileged-test.sh UNPRIVILEGED_SCRIPT
# The permission tests run through UNPRIVILEGED_SCRIPT; a build inside a private folder (a home
# folder, a mktemp -d folder) must still run as the plain user, and every way of not running must
# fail loudly rather than pass.
set -u
unprivileged=$1
private=$(mktemp -d)
trap 'rm -rf -- "$private"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

mkdir "$private/build"
probe=$private/build/probe
cat >"$probe" <<'EOF'
#!/bin/sh
echo "uid $(id -u) in $(pwd) with $GREETING"
exit "$1"
EOF
chmod 755 "$probe"
if [ "$(id -u)" -eq 0 ]; then
    user=65534
else
    user=$(id -u)
fi

# What a run prints, its status, and where it ran.
outcome() {
    output=$("$@" 2>&1)
    status=$?
    folder=$(sed -n 's/^uid [0-9]* in \(.*\) with .*/\1/p' <<<"$output")
}

outcome "$unprivileged" GREETING=hello "$probe" 0
[ "$status" -eq 0 ] || fail "a probe in a private folder did not run: $output"
grep -qx "uid $user in .* with hello" <<<"$output" || fail "the probe ran as another user: $output"
if [ "$(id -u)" -eq 0 ] && [ -e "$folder" ]; then
    fail "the run's folder $folder was left behind"
fi

outcome "$unprivileged" GREETING=hello "$probe" 3
[ "$status" -ne 0 ] || fail "a failing program passed"
grep -qx "unprivileged: probe ended with status 3" <<<"$output" ||
    fail "a failing program gave no line to fail on: $output"

outcome "$unprivileged" "$private/build/missing"
if [ "$status" -eq 0 ] ||
    ! grep -q "^unprivileged: .*missing is not an executable file" <<<"$output"; then
    fail "a missing program did not fail with its name: $output"
fi

# A container without the right to switch users answers like this fake.
if [ "$(id -u)" -eq 0 ]; then
    mkdir "$private/fake"
    printf '#!/bin/sh\necho "setpriv: setresuid failed: Operation not permitted" >&2\nexit 1\n' \
        >"$private/fake/setpriv"
    chmod 755 "$private/fake/setpriv"
    outcome env PATH="$private/fake:$PATH" "$unprivileged" GREETING=hello "$probe" 0
    if [ "$status" -eq 0 ] || ! grep -q "^unprivileged: cannot run as nobody" <<<"$output"; then
        fail "a run that could not switch to nobody did not fail clearly: $output"
    fi
fi

[ "$failures" -eq 0 ] && echo "unprivileged runs checked"
exit "$failures"
