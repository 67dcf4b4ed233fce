#!/usr/bin/env bash
# Makes the Windows zip from a build folder and checks what it holds: one folder without the
# version, so that a new zip unpacked over an old copy replaces the programs and keeps the
# settings file, with both programs and the readme in Windows line ends.
#
# Usage: windows_zip_test.sh BUILD_DIR VERSION
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:?usage: windows_zip_test.sh BUILD_DIR VERSION}
version=${2:?usage: windows_zip_test.sh BUILD_DIR VERSION}
fail() { echo "windows_zip_test: FAIL: $*" >&2; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-zip.XXXXXX") || exit 1
trap 'rm -rf "$tmp"' EXIT

# The script builds what the zip needs: scripts/run.sh, say, builds Tavrin.exe alone.
rm -f "$build/cli/tavrin-cli.exe"
zip=$("$here/../../scripts/package-windows.sh" "$build") || fail "package-windows.sh failed"
[ "$(basename "$zip")" = "Tavrin-$version-win64.zip" ] || fail "the zip is $zip"
entries=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
[ "$entries" = "Tavrin/ Tavrin/README.txt Tavrin/Tavrin.exe Tavrin/tavrin-cli.exe " ] || fail "the zip holds: $entries"

# An older copy with its settings, then the new zip unpacked over it.
mkdir -p "$tmp/Tavrin" && echo old >"$tmp/Tavrin/Tavrin.exe" && echo '[Choice]' >"$tmp/Tavrin/Tavrin.ini"
unzip -q -o "$zip" -d "$tmp" || fail "cannot unpack $zip"
[ "$(cat "$tmp/Tavrin/Tavrin.ini")" = '[Choice]' ] || fail "unpacking changed the settings file"
[ "$(head -c 2 "$tmp/Tavrin/Tavrin.exe")" = MZ ] || fail "Tavrin.exe was not replaced"
[ "$(head -c 2 "$tmp/Tavrin/tavrin-cli.exe")" = MZ ] || fail "tavrin-cli.exe is no program"

readme=$tmp/Tavrin/README.txt
head -1 "$readme" | grep -q "^Tavrin $version - .*"$'\r$' || fail "the readme's first line: $(head -1 "$readme")"
[ "$(grep -c $'\r$' "$readme")" = "$(wc -l <"$readme")" ] || fail "the readme has lines without CR LF"
# Both readmes write the temporary file's name alike, in the form the Windows save gives it:
# "tvr", eight hexadecimal digits, ".tmp".
temp_names() { tr -d '\r' <"$1" | grep -o 'tvr[0-9A-Za-z]*\.tmp' | sort -u | tr '\n' ' '; }
zip_names=$(temp_names "$readme") readme_names=$(temp_names "$here/../../README.md")
[ -n "$zip_names" ] || fail "the zip's readme names no temporary file"
[ "$zip_names" = "$readme_names" ] || fail "the zip's readme names the temporary file $zip_names, README.md $readme_names"
for name in $zip_names; do
    [[ $name =~ ^tvr[0-9a-f]{8}\.tmp$ ]] || fail "the readmes name the temporary file $name, not tvr, eight hexadecimal digits, .tmp"
done
echo "windows_zip_test: $zip passes"
