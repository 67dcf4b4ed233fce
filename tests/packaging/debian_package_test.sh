#!/usr/bin/env bash
# Makes the Debian package of tavrin-cli from a build folder, checks what it says of itself,
# unpacks it into a temporary folder (never into the system) and runs the program from there;
# then checks what the package holds (a stripped program, the compressed manual page with
# every option that --help shows, the machine-readable copyright file under the Expat licence,
# the compressed Debian changelog of this version), that it keeps Debian's policy (description
# lines of at most 80 characters, a Maintainer who can be written to), and that
# `cmake --install` into a temporary prefix installs the same.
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
[[ $(field Maintainer) =~ ^[^\<\>@]+\ \<[^\<\>@\ ]+@[^\<\>@\ ]+\.[a-z]+\>$ ]] || fail "the Maintainer is no name with an address: $(field Maintainer)"
[[ $(field Maintainer) == *@localhost* ]] && fail "the Maintainer's address is on localhost: $(field Maintainer)"
# The control file's Description field, its summary line and each line of the long text; a
# line of the long text that starts with two blanks would be shown as it is, unwrapped.
while IFS= read -r line; do
    [ "${#line}" -le 80 ] || fail "a Description line of ${#line} characters, over 80: \"$line\""
    [[ $line == "  "* ]] && fail "a Description line starts with two blanks: \"$line\""
done < <(dpkg-deb -f "$deb" Description | sed '1s/^/Description: /')

# Text with every run of blanks and line ends made one blank.
squeezed() { tr -s ' \t\n' '   '; }

# Checks the files installed under $1 (its bin/tavrin-cli, share/man and share/doc), named $2.
check_installed() {
    local root=$1 what=$2 page=$1/share/man/man1/tavrin-cli.1.gz program=$1/bin/tavrin-cli help shown
    [ -x "$program" ] || fail "$what: no program"
    readelf -S "$program" | grep -q '\.symtab' && fail "$what: the program is not stripped"
    gzip -t "$page" 2>/dev/null || fail "$what: the manual page is not compressed"
    zcat "$page" | grep -q '^\.TH TAVRIN-CLI 1 .*'"$version" || fail "$what: the manual page has no title line"
    local copyright=$root/share/doc/tavrin-cli/copyright changelog=$root/share/doc/tavrin-cli/changelog.Debian.gz
    head -1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
        fail "$what: no machine-readable copyright file"
    grep -q '^Copyright: .* The Tavrin developers$' "$copyright" || fail "$what: the copyright holder is not The Tavrin developers"
    [ "$(grep -c '^License: Expat$' "$copyright")" = 2 ] || fail "$what: the copyright file does not give the Expat licence and its text"
    gzip -t "$changelog" 2>/dev/null || fail "$what: no compressed changelog.Debian.gz"
    [ "$(zcat "$changelog" | dpkg-parsechangelog -l - -S Version)" = "$version" ] ||
        fail "$what: the changelog's version is not $version: $(zcat "$changelog" | head -1)"
    [ "$(zcat "$changelog" | dpkg-parsechangelog -l - -S Maintainer)" = "$(field Maintainer)" ] ||
        fail "$what: the changelog is not signed by the package's Maintainer"
    # Lines too long to break, so that no word is hyphenated: each option with its text as --help
    # shows it must be in the page as man shows it.
    shown=$(zcat "$page" | LC_ALL=C groff -man -Tascii -rLL=2000n -P-cbou 2>/dev/null | squeezed)
    help=$(LC_ALL=C "$program" --help) || fail "$what: --help failed"
    [[ $shown == *"tavrin-cli [--settings FILE | FILE]"* ]] || fail "$what: the manual page has no synopsis: $shown"
    local option=
    while IFS= read -r line; do
        [[ $line == "exit codes:"* ]] && break  # the manual page has a section of its own for them
        if [[ $line == "  -"* ]]; then
            [ -z "$option" ] || [[ $shown == *"$(squeezed <<<"$option")"* ]] || fail "$what: the manual page lacks \"$option\""
            option=$line
        elif [ -n "$option" ]; then
            option+=" $line"
        fi
    done <<<"$help"
    [[ $shown == *"$(squeezed <<<"$option")"* ]] || fail "$what: the manual page lacks \"$option\""
}

dpkg-deb -x "$deb" "$tmp/root" || fail "dpkg-deb -x failed"
files=$(cd "$tmp/root" && find . -type f | sort | tr '\n' ' ')
[ "$files" = "./usr/bin/tavrin-cli ./usr/share/doc/tavrin-cli/changelog.Debian.gz ./usr/share/doc/tavrin-cli/copyright ./usr/share/man/man1/tavrin-cli.1.gz " ] ||
    fail "the package holds: $files"
check_installed "$tmp/root/usr" "the package"

face=$(cd "$tmp" && LC_ALL=C "$tmp/root/usr/bin/tavrin-cli" --at 946976706) || fail "the unpacked program failed"
[ "$face" = " Y2k  3/04:05:06  " ] || fail "the unpacked program printed \"$face\""

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null || fail "cmake --install failed"
check_installed "$tmp/prefix" "cmake --install"
echo "debian_package_test: $deb passes"
