#!/usr/bin/env bash
# Packs the cross-built Tavrin.exe, tavrin-cli.exe, the readme and the licence into Tavrin-<version>-win64.zip.
#
# Usage: scripts/package-windows.sh [BUILD_DIR]
# BUILD_DIR (default build/windows, configured with the windows preset when it does not exist
# yet) is built as far as the zip needs: Tavrin.exe and tavrin-cli.exe. The zip lands in BUILD_DIR. Its folder is "Tavrin", without the version, so that unpacking a
# new zip where the old one was unpacked replaces the programs beside the settings file.
# Nothing else goes in: the settings file is made on first run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/windows}

if [ ! -f "$build/CMakeCache.txt" ]; then
  [ "$build" = "$root/build/windows" ] || { echo "package-windows: $build is not a configured build folder" >&2; exit 1; }
  "$root/scripts/install-deps.sh" windows
  (cd "$root" && cmake --preset windows >/dev/null)
fi
build=$(cd "$build" && pwd)
cmake --build "$build" --target Tavrin tavrin-cli >/dev/null

exe=$build/window/Tavrin.exe cli=$build/cli/tavrin-cli.exe
header=$build/resources/tavrin_version.h
[ -f "$exe" ] && [ -f "$cli" ] && [ -f "$header" ] || { echo "package-windows: the build in $build made no $exe and $cli" >&2; exit 1; }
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
sed -e 's/$/\r/' "$root/LICENSE" >"$stage/$folder/LICENSE.txt"

rm -f "$zip"
(cd "$stage" && zip -q -X -r "$zip" "$folder")
echo "$zip"
