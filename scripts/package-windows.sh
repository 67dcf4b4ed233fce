#!/usr/bin/env bash
# Packs the cross-built Tavrin.exe, tavrin-cli.exe and the readme into Tavrin-<version>-win64.zip.
#
# Usage: scripts/package-windows.sh [BUILD_DIR]   (default build/windows, already built)
# The zip lands in BUILD_DIR. Its folder is "Tavrin", without the version, so that unpacking a
# new zip where the old one was unpacked replaces the programs beside the settings file.
# Nothing else goes in: the settings file is made on first run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build/windows}" && pwd)

exe=$build/window/Tavrin.exe cli=$build/cli/tavrin-cli.exe
header=$build/resources/tavrin_version.h
[ -f "$exe" ] && [ -f "$cli" ] && [ -f "$header" ] || { echo "package-windows: build $build first" >&2; exit 1; }
version=$(sed -n 's/^#define TAVRIN_VERSION_STRING "\(.*\)"$/\1/p' "$header")
[ -n "$version" ] || { echo "package-windows: no version in $header" >&2; exit 1; }

zip=$build/Tavrin-$version-win64.zip folder=Tavrin
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$folder"
# The symbols only make the download bigger; the build folder keeps the unstripped copies.
x86_64-w64-mingw32-strip -o "$stage/$folder/Tavrin.exe" "$exe"
x86_64-w64-mingw32-strip -o "$stage/$folder/tavrin-cli.exe" "$cli"
# Windows line ends, so that Notepad of any age shows the readme as written.
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' "$root/packaging/README.txt" >"$stage/$folder/README.txt"

rm -f "$zip"
(cd "$stage" && zip -q -X -r "$zip" "$folder")
echo "$zip"
