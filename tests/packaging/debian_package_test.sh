#!/usr/bin/env bash
# Makes the Debian package of tavrin-cli from a build folder, checks what it says of itself,
# unpacks it into a temporary folder (never into the system) and runs the program from there.
#
# Usage: debian_package_test.sh BUILD_DIR VERSION
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:?usage: debian_package_test.sh BUILD_DIR VERSION}
version=${2:?usage: debian_package_test.sh BUILD_DIR VERSION}
fail() { echo "debian_package_test: FAIL: $*" >&2; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-deb.XXXXXX") || exit 1
trap 'rm -rf "$tmp"' EXIT

deb=$("$here/../../scripts/package-linux.sh" "$build" "$tmp/out") || fail "package-linux.sh failed"
[ "$deb" = "$tmp/out/tavrin-cli_${version}_$(dpkg --print-architecture).deb" ] || fail "the package is $deb"

info=$(dpkg-deb --info "$deb") || fail "dpkg-deb cannot read $deb"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tavrin-cli ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[[ $(field Depends) == *libc6* ]] || fail "Depends does not name libc6: $(field Depends)"
[ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || fail "no Maintainer or Description: $info"

dpkg-deb -x "$deb" "$tmp/root" || fail "dpkg-deb -x failed"
files=$(cd "$tmp/root" && find . -type f | sort | tr '\n' ' ')
[ "$files" = "./usr/bin/tavrin-cli ./usr/share/man/man1/tavrin-cli.1 " ] || fail "the package holds: $files"
grep -q '^\.TH TAVRIN-CLI 1 .*'"$version" "$tmp/root/usr/share/man/man1/tavrin-cli.1" || fail "the manual page has no title line"

face=$(cd "$tmp" && LC_ALL=C "$tmp/root/usr/bin/tavrin-cli" --at 946976706) || fail "the unpacked program failed"
[ "$face" = " Y2k  3/04:05:06  " ] || fail "the unpacked program printed \"$face\""
echo "debian_package_test: $deb passes"
