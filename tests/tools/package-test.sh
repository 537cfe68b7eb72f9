#!/bin/bash
# Usage: package-test.sh SOURCE_DIR VERSION
# Builds the Debian package as `make package` does, in a folder of its own so that the checkout's
# builds play no part, and takes it as a user's machine would: its name and dependencies, each
# of which apt must be able to install, lintian without errors, the files it puts in place, and
# /usr/bin/vantrel from it playing a clip on a virtual X server.
#
# The package is unpacked into a temporary folder and never installed: installing it for real
# would change the machine, and a throwaway Debian root to install it into means fetching and
# unpacking a whole system on every run. apt resolves its dependencies as for a real install.
set -u
src=$1
version=$2
tools=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! (cd "$src" && cmake --preset release -B "$work/build" &&
    cmake --build "$work/build" --target package) >"$work/build.log" 2>&1; then
    cat "$work/build.log"
    echo "FAIL: the package did not build"
    exit 1
fi
deb=$work/build/vantrel_${version}_amd64.deb
[ -f "$deb" ] || {
    echo "FAIL: no $deb"
    exit 1
}
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"

[ "$(dpkg-deb -f "$deb" Package)" = vantrel ] || fail "the package is not named vantrel"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# libmpv is named by hand; the Qt libraries come from dpkg-shlibdeps.
grep -Eq '(^|, )libmpv[0-9]+(,|$)' <<<"$depends" || fail "libmpv is not a dependency"
grep -q 'libqt6widgets6 (>= ' <<<"$depends" || fail "the linked libraries are not dependencies"
grep -q 'libnuspell' <<<"$depends" || fail "the spelling library is not a dependency"
# The spelling check works without dictionaries, and says which package to install.
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Recommends: $recommends"
for dictionary in hunspell-hu hunspell-en-us; do
    grep -Eq "(^|, )$dictionary(,|$)" <<<"$recommends" || fail "$dictionary is not recommended"
done

# Every dependency has a version that apt would install.
IFS=',' read -ra items <<<"$depends"
for item in "${items[@]}"; do
    item=${item# }
    resolved=no
    IFS='|' read -ra choices <<<"$item"
    for choice in "${choices[@]}"; do
        read -r name relation wanted <<<"${choice//[()]/ }"
        candidate=$(apt-cache policy "$name" 2>/dev/null | awk '$1 == "Candidate:" { print $2 }')
        if [ -z "$candidate" ] || [ "$candidate" = "(none)" ]; then
            continue
        fi
        if [ -z "${relation:-}" ] || dpkg --compare-versions "$candidate" "$relation" "$wanted"; then
            resolved=yes
            break
        fi
    done
    [ "$resolved" = yes ] || fail "apt has nothing for the dependency '$item'"
done
apt-get install --simulate "$deb" >"$work/apt.log" 2>&1 ||
    fail "apt would not install the package: $(cat "$work/apt.log")"

lintian --fail-on error "$deb" 2>&1 | grep -v '^running with root privileges'
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian reports errors"

root=$work/root
dpkg-deb -x "$deb" "$root" || fail "the package does not unpack"
"$tools/installed-files.sh" "$root" || failures=$((failures + $?))
zcat "$root/usr/share/doc/vantrel/changelog.gz" | head -1 | grep -qF "vantrel ($version)" ||
    fail "the changelog's last entry is not for $version"
grep -qF "<release version=\"$version\"" "$root/usr/share/metainfo/org.vantrel.Vantrel.metainfo.xml" ||
    fail "the description lists no release $version"

# The packaged program on a virtual X server: its main window shows, and it plays a clip.
module=$root/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/vantrel/vantrel-media.so
"$tools/plays-clip.sh" "$root/usr/bin/vantrel" "$module" ||
    fail "the packaged program did not play a clip"

[ "$failures" -eq 0 ] && echo "package checks passed"
exit "$failures"
