#!/usr/bin/env bash
# Packs the cross-built Tavrin.exe and its readme into Tavrin-<version>-win64.zip.
#
# Usage: scripts/package-windows.sh [BUILD_DIR]   (default build/windows, already built)
# The zip lands in BUILD_DIR. Nothing else goes in: the settings file is made on first run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build/windows}" && pwd)

exe=$build/window/Tavrin.exe
header=$build/resources/tavrin_version.h
[ -f "$exe" ] && [ -f "$header" ] || { echo "package-windows: build $build first" >&2; exit 1; }
version=$(sed -n 's/^#define TAVRIN_VERSION_STRING "\(.*\)"$/\1/p' "$header")
[ -n "$version" ] || { echo "package-windows: no version in $header" >&2; exit 1; }

name=Tavrin-$version-win64
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"
# The symbols only make the download bigger; the build folder keeps the unstripped copy.
x86_64-w64-mingw32-strip -o "$stage/$name/Tavrin.exe" "$exe"
# Windows line ends, so that Notepad of any age shows the readme as written.
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' "$root/packaging/README.txt" >"$stage/$name/README.txt"

rm -f "$build/$name.zip"
(cd "$stage" && zip -q -X -r "$build/$name.zip" "$name")
echo "$build/$name.zip"
