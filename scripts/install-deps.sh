#!/usr/bin/env bash
# Installs the Debian packages that building and testing Tavrin need, when any is missing.
# Usage: scripts/install-deps.sh [native|windows|all]   (default: all)
set -euo pipefail

what=${1:-all}
native=(cmake ninja-build g++ googletest libgtest-dev libbenchmark-dev clang libclang-rt-14-dev tzdata)
# Wine with its own fonts and Liberation (what "Arial" resolves to there), an X server without
# a screen, and the tools the end-to-end script drives and reads it with.
windows=(g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine wine64 fonts-wine fonts-liberation
         xvfb xauth xdotool imagemagick x11-utils)
case "$what" in
  native) wanted=("${native[@]}") ;;
  windows) wanted=("${windows[@]}") ;;
  all) wanted=("${native[@]}" "${windows[@]}") ;;
  *) echo "usage: $0 [native|windows|all]" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
