#!/bin/sh
# The Debian package as a player gets it, unpacked into a throw-away root, plays from an empty folder.
#
# cpack makes it from a build folder, and the unpacked program plays a key
# script, finding its data through its own location.
# When lintian is at hand it must find no error in the package.
# Usage: tests/package_test.sh BUILD_FOLDER (exit 77, skipped, without cpack or dpkg-deb)
set -eu
build=$1
for tool in cpack dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: no $tool (apt-get install cmake dpkg-dev)"
        exit 77
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAILED: $*"
    exit 1
}

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" > "$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    fail "cpack could not make the package"
fi
set -- "$work"/package/zaldor_*.deb
[ $# = 1 ] && [ -f "$1" ] || fail "cpack made no single zaldor_*.deb: $*"
deb=$1

depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2 libpng libc6; do
    case "$depends" in
    *"$library"*) ;;
    *) fail "the package does not depend on $library: Depends: $depends" ;;
    esac
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is not in section games"

dpkg-deb -x "$deb" "$work/root"
program="$work/root/usr/games/zaldor"
[ -x "$program" ] || fail "no usr/games/zaldor in the package"
[ -f "$work/root/usr/share/man/man6/zaldor.6.gz" ] || fail "no compressed manual page in the package"
[ -f "$work/root/usr/share/doc/zaldor/copyright" ] || fail "no copyright file in the package"

mkdir "$work/empty" "$work/config"
printf '1 space\n+1000 4 4 2\n+600 4 2\n' > "$work/keys"
status=0
(cd "$work/empty" && env -u ZALDOR_DATA XDG_CONFIG_HOME="$work/config" "$program" --headless \
    --keys "$work/keys" --trace "$work/trace.jsonl" > "$work/out" 2> "$work/err") || status=$?
[ "$status" = 0 ] || { cat "$work/out" "$work/err"; fail "the unpacked program ended with status $status"; }
[ -s "$work/err" ] && { cat "$work/err"; fail "the unpacked program complained"; }
grep -q '"ev":"level","level":1,' "$work/trace.jsonl" || fail "the trace has no start of level 1"
[ "$(grep -c '"ev":"piece"' "$work/trace.jsonl")" -ge 2 ] || fail "the trace has fewer than two pieces landed"
[ -z "$(ls -A "$work/empty")" ] || fail "the run left files in its folder"
[ -z "$(ls -A "$work/config")" ] || fail "a headless run wrote settings"

if command -v lintian >/dev/null 2>&1; then
    lintian "$deb" > "$work/lintian" 2>/dev/null || true
    if grep -q '^E:' "$work/lintian"; then
        cat "$work/lintian"
        fail "lintian finds errors"
    fi
    cat "$work/lintian"
else
    echo "lintian not at hand: the package's policy is not checked"
fi
echo "the package installs and plays"
