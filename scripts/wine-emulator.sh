#!/usr/bin/env bash
# Runs a Windows program under Wine for CTest, passing its exit code through.
#
# Usage: wine-emulator.sh [--prefix DIR] PROGRAM.exe [ARGUMENTS...]
# The prefix (TAVRIN_WINEPREFIX, else DIR, else build/windows/wineprefix) is created on
# first use. The program runs on an Xvfb server of its own, never on DISPLAY; the prefix's
# wineserver is then ended before and after it, so that its Wine desktop is on its own display
# and none outlives that display (programs that share a prefix thus run one at a time). With
# TAVRIN_DISPLAY set, the program runs there and the wineserver is left running, for the next
# program on the same display: whoever chose the display ends it (scripts/test.sh does).
# TAVRIN_LOGPIXELS=N runs it in the prefix's copy with N pixels per inch (120, 144, 192: 125 %,
# 150 %, 200 %), whose wineserver is ended after it on any display; TAVRIN_LOCALE=NAME (such
# as ja_JP.UTF-8) runs it in that locale, in the prefix's copy for it, likewise.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"

prefix=
if [ "${1:-}" = --prefix ]; then
    prefix=$2
    shift 2
fi
if [ $# -eq 0 ]; then
    echo "usage: $0 [--prefix DIR] PROGRAM.exe [ARGUMENTS...]" >&2
    exit 2
fi

tavrin_wine_environment "$prefix"
tavrin_ensure_prefix || { echo "wine-emulator: cannot prepare $WINEPREFIX" >&2; exit 125; }
# On a display of its own, a wineserver left by an earlier program (one killed before it could
# end it) would keep its desktop on that program's display. The copies at other scales are
# not the prefix that test.sh ends, so their wineserver always ends with their program.
own_server=1
[ -z "${TAVRIN_DISPLAY:-}" ] || own_server=
if [ -n "${TAVRIN_LOGPIXELS:-}" ]; then
    tavrin_use_dpi_prefix "$TAVRIN_LOGPIXELS" || { echo "wine-emulator: cannot prepare $WINEPREFIX" >&2; exit 125; }
    own_server=1
fi
if [ -n "${TAVRIN_LOCALE:-}" ]; then
    tavrin_use_locale_prefix "$TAVRIN_LOCALE" || { echo "wine-emulator: cannot prepare $WINEPREFIX" >&2; exit 125; }
    own_server=1
fi
[ -z "$own_server" ] || tavrin_end_wineserver

# Wine's helper processes (wineserver, explorer) inherit the program's output and outlive it
# by seconds; CTest would wait for them to close it. So the program writes to files, and two
# tails copy them out as they grow and stop when the program has ended (so that a test that
# CTest kills for its time-out still shows how far it got).
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
tavrin_with_display "$tavrin_wine" "$@" >"$out" 2>"$err" &
program=$!
tail -s 0.05 -n +1 -f --pid=$program "$out" &
# Our own Xvfb stops before Wine's explorer does, which then reports the lost connection.
tail -s 0.05 -n +1 -f --pid=$program "$err" | grep --line-buffered -v '^X connection to .* broken' >&2 &
wait $program
status=$?
wait
[ -z "$own_server" ] || tavrin_end_wineserver
exit $status
