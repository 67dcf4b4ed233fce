#!/usr/bin/env bash
# Installs the Debian packages that building and testing Tavrin need, when any is missing.
# Usage: scripts/install-deps.sh [native|windows|cli|all]   (default: all)
#   cli: only what building tavrin-cli takes (scripts/run.sh); native: the native build and
#   its tests; windows: the cross build and Wine.
set -euo pipefail

what=${1:-all}
cli=(cmake ninja-build g++)
# The clang runtime (libFuzzer, the sanitizers) is added below, once clang's version is known.
# tmux runs the status-line test; dpkg-dev gives CPack the Debian package's dependencies;
# python3 with tzdata checks the zone table against the tz database; strace records a save's
# file operations for the power-cut test.
native=("${cli[@]}" googletest libgtest-dev libbenchmark-dev clang tzdata python3 tmux dpkg-dev strace)
# Wine with its own fonts, Liberation (what "Arial" resolves to there), WenQuanYi Micro Hei
# (a small CJK font, so that names in Chinese or Japanese can be drawn) and DejaVu Sans (marks,
# and emoji past U+FFFF), an X server without a screen, the tools the end-to-end script drives
# and reads it with, tmux for the terminal that scripts/run.sh is tested in, zip for the
# package, and python3 with tzdata, which check the zone table's instants under Wine.
windows=(cmake ninja-build g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine wine64 fonts-wine fonts-liberation
         fonts-wqy-microhei fonts-dejavu-core python3 tzdata
         xvfb xauth xdotool imagemagick x11-utils tmux zip)
# Xvfb puts every screen at one origin: the tests with several monitors lay them out on an
# Xorg server with the dummy driver, which needs none of the packages Xorg recommends.
xorg=(xserver-xorg-core xserver-xorg-video-dummy)
case "$what" in
  native) wanted=("${native[@]}") ;;
  windows) wanted=("${windows[@]}") ;;
  cli) wanted=("${cli[@]}") ;;
  all) wanted=("${native[@]}" "${windows[@]}") ;;
  *) echo "usage: $0 [native|windows|cli|all]" >&2; exit 2 ;;
esac

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
updated=

# Installs those of the packages named that are not installed yet; apt-get options such as
# --no-install-recommends may come first.
install_missing() {
  local missing=() options=() package
  while [ "${1:-}" != "${1#-}" ]; do options+=("$1"); shift; done
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ -n "$sudo" ] && ! command -v sudo >/dev/null; then
    echo "install-deps: missing packages: ${missing[*]}; install them as root (apt-get install ${missing[*]})" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  [ -n "$updated" ] || { $sudo apt-get update -qq; updated=1; }
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${options[@]}" "${missing[@]}"
}

# Sets runtime to the package of the clang runtime for the installed clang: libclang-rt-N-dev
# for clang N, or, on releases that have no such package, libclang-common-N-dev, which then
# holds it.
find_clang_runtime() {
  local major
  major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)
  [ -n "$major" ] || { echo "install-deps: cannot read clang's version" >&2; exit 1; }
  runtime=libclang-rt-$major-dev
  dpkg-query -W "$runtime" >/dev/null 2>&1 && return
  [ -n "$updated" ] || { $sudo apt-get update -qq; updated=1; }
  apt-cache show "$runtime" >/dev/null 2>&1 || runtime=libclang-common-$major-dev
}

install_missing "${wanted[@]}"
if [ "$what" = windows ] || [ "$what" = all ]; then
  install_missing --no-install-recommends "${xorg[@]}"
fi
if [ "$what" = native ] || [ "$what" = all ]; then
  find_clang_runtime
  install_missing "$runtime"
fi
