#!/usr/bin/env bash
# End-to-end test of Tavrin.exe under Wine on X servers with several monitors: the saved place, the edge of a small monitor, the Events dialog.
#
# Usage: monitors_e2e.sh TAVRIN.EXE [WINEPREFIX] [ARTIFACT_DIR]
#
# Xvfb puts every screen of a Xinerama layout at the same origin, so the monitors come from
# an Xorg server with the dummy driver, one screen per monitor at its own place. Wine reads
# them from Xinerama when XRandR is off for it; the primary is the first screen, and Wine
# puts its top-left corner at (0, 0), so a screen left of it or above it has negative
# coordinates. Wine runs in a copy of WINEPREFIX made for these layouts (WINEPREFIX-monitors),
# so that the other tests' prefix keeps its settings.
#
# Two layouts, each on a server of its own:
#   1. a 1280x1024 primary with a 1024x768 monitor on its left and another above it: clocks
#      saved at -800, 300 and at 100, -200 come up there and are saved there on Close;
#   2. the 1280x1024 primary with a 1024x768 monitor on its right, tops aligned: a clock at
#      the small monitor's right edge that steps to a name wider than that monitor stays at
#      its edge, across both; the Events dialog of a clock at the small monitor's bottom edge
#      opens whole on the small monitor.
# TAVRIN_LOGPIXELS=N runs it all in the copy of the prefix at N pixels per inch.
# ARTIFACT_DIR (default: e2e-artifacts beside the program's folder) keeps each run in
# monitors-DATE-TIME-PID: the log, a screenshot per check, the settings files and the X
# servers' and Wine's output. The first failed check ends the script with status 1; a
# missing tool gives status 77.
#
# shellcheck disable=SC2015
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exe=${1:?usage: monitors_e2e.sh TAVRIN.EXE [WINEPREFIX] [ARTIFACT_DIR]}
[ -f "$exe" ] || { echo "monitors_e2e: no program at $exe" >&2; exit 2; }
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
art=${3:-$(dirname "$(dirname "$exe")")/e2e-artifacts}

# The server itself, not the wrapper that may stand in /usr/bin and admits console users only.
xorg=${TAVRIN_XORG:-/usr/lib/xorg/Xorg}
[ -x "$xorg" ] || { echo "monitors_e2e: SKIP: no Xorg server at $xorg" >&2; exit 77; }
[ -f /usr/lib/xorg/modules/drivers/dummy_drv.so ] || { echo "monitors_e2e: SKIP: no Xorg dummy driver" >&2; exit 77; }
for tool in xdotool xwininfo import flock; do
    command -v "$tool" >/dev/null || { echo "monitors_e2e: SKIP: $tool is not installed" >&2; exit 77; }
done

# shellcheck source-path=SCRIPTDIR source=../../scripts/wine-prefix.sh
source "$here/../../scripts/wine-prefix.sh"
tavrin_wine_environment "${2:-}"
base_prefix=$WINEPREFIX

runs=$art
art=$runs/monitors-$(date +%Y%m%d-%H%M%S)-$$
mkdir -p "$art" || exit 2
find "$runs" -mindepth 1 -maxdepth 1 -type d -name 'monitors-*' | sort | head -n -10 | xargs -r rm -rf
exec > >(tee "$art/e2e.log") 2> >(tee -a "$art/e2e.log" >&2)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-monitors.XXXXXX") || exit 2

xorg_pid='' program_pid='' step_name=start

cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    tavrin_end_wineserver
    [ -n "$xorg_pid" ] && kill "$xorg_pid" 2>/dev/null && wait "$xorg_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

step() { step_name=$1; echo "[$SECONDS s] $1"; }
fail() {
    echo "monitors_e2e: FAIL in step \"$step_name\": $*" >&2
    if [ -n "$xorg_pid" ]; then
        import -window root "$art/failed.png" 2>/dev/null
        xwininfo -root -tree >"$art/failed-windows.txt" 2>&1
    fi
    echo "monitors_e2e: screenshots and logs are in $art" >&2
    exit 1
}

e2e_name=monitors_e2e
# shellcheck source=wait_until.sh
source "$here/wait_until.sh"

# ---------------------------------------------------------------- the Wine prefix

step "preparing the Wine prefix for several monitors"
tavrin_ensure_prefix >"$art/wine-prefix.log" 2>&1 || fail "cannot prepare $base_prefix (see wine-prefix.log)"
if [ -n "${TAVRIN_LOGPIXELS:-}" ]; then
    tavrin_use_dpi_prefix "$TAVRIN_LOGPIXELS" >>"$art/wine-prefix.log" 2>&1 || fail "cannot prepare the copy at $TAVRIN_LOGPIXELS pixels per inch"
    base_prefix=$WINEPREFIX
fi
WINEPREFIX=$base_prefix-monitors
stamp="$(cat "$base_prefix/.tavrin-ready"), monitors from Xinerama"
# The copy is made afresh when its base changed. XRandR off: Wine takes the monitors from
# Xinerama. XVidMode off: this Wine fails to start its desktop where Xinerama and the
# video-mode extension meet.
(
    exec 8>>"$WINEPREFIX.lock"
    flock 8
    [ -f "$WINEPREFIX/.tavrin-ready" ] && [ "$(cat "$WINEPREFIX/.tavrin-ready")" = "$stamp" ] && exit 0
    tavrin_end_wineserver
    rm -rf "$WINEPREFIX" && cp -a "$base_prefix" "$WINEPREFIX" && rm -f "$WINEPREFIX/.tavrin-ready" || exit 1
    # After the key's #time line, as the registry file has it.
    sed -i '/^\[Software\\\\Wine\\\\X11 Driver\]/{n;a "UseXRandR"="N"\n"UseXVidMode"="N"
}' "$WINEPREFIX/user.reg" || exit 1
    [ "$(grep -c '^"UseXRandR"="N"$\|^"UseXVidMode"="N"$' "$WINEPREFIX/user.reg")" = 2 ] || exit 1
    printf '%s\n' "$stamp" >"$WINEPREFIX/.tavrin-ready"
) || fail "cannot make the prefix $WINEPREFIX"
export WINEPREFIX
tavrin_end_wineserver

# ---------------------------------------------------------------- the X server

# Writes an Xorg configuration to $tmp/$1.conf with one dummy screen per monitor, each
# "WIDTHxHEIGHT+X+Y" after $1 (X root coordinates); the first is the primary.
write_layout() {
    local conf=$tmp/$1.conf i=0 m size w h x y
    shift
    {
        printf 'Section "ServerFlags"\n  Option "Xinerama" "true"\n  Option "AutoAddDevices" "false"\n'
        printf '  Option "DontVTSwitch" "true"\nEndSection\n'
        printf 'Section "Monitor"\n  Identifier "monitor"\n  HorizSync 5.0-1000.0\n  VertRefresh 5.0-200.0\n'
        printf '  Modeline "1280x1024" 108.00 1280 1328 1440 1688 1024 1025 1028 1066\n'
        printf '  Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806\nEndSection\n'
        for m in "$@"; do
            size=${m%%+*} x=${m#*+} y=${x#*+} x=${x%%+*} w=${size%x*} h=${size#*x}
            printf 'Section "Device"\n  Identifier "card%d"\n  Driver "dummy"\n  VideoRam 16384\nEndSection\n' "$i"
            printf 'Section "Screen"\n  Identifier "screen%d"\n  Device "card%d"\n  Monitor "monitor"\n' "$i" "$i"
            printf '  DefaultDepth 24\n  SubSection "Display"\n    Depth 24\n    Modes "%s"\n' "$size"
            printf '    Virtual %d %d\n  EndSubSection\nEndSection\n' "$w" "$h"
            i=$((i + 1))
        done
        printf 'Section "ServerLayout"\n  Identifier "layout"\n'
        i=0
        for m in "$@"; do
            x=${m#*+} y=${x#*+} x=${x%%+*}
            printf '  Screen %d "screen%d" %d %d\n' "$i" "$i" "$x" "$y"
            i=$((i + 1))
        done
        printf 'EndSection\n'
    } >"$conf"
}

# Starts an Xorg server with the layout $1 (written by write_layout) and sets DISPLAY; the
# server chooses a free display number and writes it to the descriptor it is given.
start_server() {
    stop_server
    : >"$tmp/display"
    "$xorg" -displayfd 3 -config "$tmp/$1.conf" -configdir "$tmp/no-config.d" -logfile "$art/xorg-$1.log" \
        -noreset -nolisten tcp -novtswitch -sharevts 3>"$tmp/display" >"$art/xorg-$1.out" 2>&1 &
    xorg_pid=$!
    display_written() { grep -q '^[0-9]' "$tmp/display" 2>/dev/null; }
    wait_until 20 "Xorg to write its display number" display_written || fail "Xorg did not start (see xorg-$1.out)"
    DISPLAY=:$(head -1 "$tmp/display")
    export DISPLAY
}

stop_server() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    program_pid=''
    tavrin_end_wineserver
    if [ -n "$xorg_pid" ]; then
        kill "$xorg_pid" 2>/dev/null
        wait "$xorg_pid" 2>/dev/null
        xorg_pid=''
    fi
}

# ---------------------------------------------------------------- the clock

# Starts the clock in a new folder $tmp/$1 that holds the settings file given on input.
start_clock() {
    run_dir=$tmp/$1
    mkdir -p "$run_dir"
    sed 's/$/\r/' >"$run_dir/Tavrin.ini"
    ( cd "$run_dir" && exec "$tavrin_wine" "$exe" ) >"$art/wine-$1.log" 2>&1 &
    program_pid=$!
}

# The mapped top-level window titled exactly $1, or nothing.
find_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }

# Sets WX, WY, WW, WH of window $1, in Windows' coordinates: X root coordinates less the
# primary's origin ORIGIN_X, ORIGIN_Y.
geometry() {
    local info
    info=$(xwininfo -id "$1" 2>/dev/null) || fail "window $1 has gone"
    WX=$(( $(awk '/Absolute upper-left X:/ {print $4}' <<<"$info") - ORIGIN_X ))
    WY=$(( $(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info") - ORIGIN_Y ))
    WW=$(awk '/Width:/ {print $2}' <<<"$info")
    WH=$(awk '/Height:/ {print $2}' <<<"$info")
}

# Waits for the clock window titled $1 to be laid out (more than 1 by 1) where it stays.
clock_title=
clock_laid_out() {
    clock=$(find_window "$clock_title")
    [ -n "$clock" ] || return 1
    geometry "$clock"
    [ "$WW" -gt 1 ] && [ "$WH" -gt 1 ] || return 1
    local now="$WX $WY $WW $WH"
    [ "$now" = "${last_geometry:-}" ] && return 0
    last_geometry=$now
    sleep 0.2
    return 1
}
wait_for_clock() {
    clock_title=$1 last_geometry=
    wait_until 30 "the clock titled \"$1\" to be laid out" clock_laid_out || fail "no clock titled \"$1\" laid out within 30 s"
}

shot() { import -window root "$art/$1.png" || fail "cannot take a screenshot"; }

# Closes the clock with Alt+F4 and waits for its end and for Pos in its settings file.
program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }
close_clock() {
    xdotool windowfocus "$clock" 2>/dev/null
    xdotool key alt+F4
    wait_until 10 "the program to end" program_ended || fail "the clock is still running 10 s after Alt+F4"
    wait "$program_pid" || fail "the program ended with exit code $?"
    program_pid=''
    cp "$run_dir/Tavrin.ini" "$art/$(basename "$run_dir").ini"
}
saved_pos() { tr -d '\r' <"$run_dir/Tavrin.ini" | sed -n 's/^Pos=//p'; }

# A place on the layout: the clock stands at (x, y) $1 $2 and is saved there.
expect_place() {
    [ "$WX" -eq "$1" ] && [ "$WY" -eq "$2" ] || fail "the clock stands at $WX, $WY, expected $1, $2"
}

events_file() {
    printf '[Choice]\nPos=%s\nEvent=0\n%s' "$1" "${2:-}"
    local i=0 name
    for name in "${@:3}"; do
        printf '[Event%d]\nName=%s\nMonth=Jan\nDay=01\nYear=2000\nHour=00\nMin=00\nSec=00\nAmPm=24\nTZ=(GMT) Greenwich\n' \
            "$i" "$name"
        i=$((i + 1))
    done
}

# ================================================================ layout 1: left and above

# Root coordinates: the primary at 1024, 768; the left monitor beside it, the upper one above it.
step "layout 1: a primary with a monitor on its left and one above"
write_layout left-above 1280x1024+1024+768 1024x768+0+768 1024x768+1024+0
start_server left-above
ORIGIN_X=1024 ORIGIN_Y=768

for place in "-800, 300" "100, -200"; do
    step "layout 1: a clock saved at $place"
    start_clock "saved-${place//[ ,]/}" < <(events_file "$place" "" "Away")
    wait_for_clock "Away Tavrin"
    shot "left-above-${place//[ ,]/}"
    expect_place "${place%%,*}" "${place##* }"
    close_clock
    [ "$(saved_pos)" = "$place" ] || fail "Pos=$(saved_pos) saved, expected $place"
done

# ================================================================ layout 2: a smaller one right

step "layout 2: a primary with a smaller monitor on its right, tops aligned"
write_layout right 1280x1024+0+0 1024x768+1280+0
start_server right
ORIGIN_X=0 ORIGIN_Y=0

# A short name, then one that makes the face wider than the small monitor.
long_name="Wider than the small monitor alone, it stays"
font=$'FontFace=Tahoma\nFontHeight=-40\nFontWeight=400\n'
step "layout 2: a clock at the small monitor's right edge steps to a longer name"
start_clock edge < <(events_file "2000, 300" "$font" "Short" "$long_name")
wait_for_clock "Short Tavrin"
shot edge-short
[ $((WX + WW)) -eq 2304 ] || fail "the short clock's right edge is at $((WX + WW)), expected 2304 (at $WX, $WY, $WW wide)"
[ "$WY" -eq 300 ] || fail "the short clock stands at y=$WY, expected 300"
xdotool windowfocus "$clock" 2>/dev/null
xdotool key Right
wait_for_clock "$long_name Tavrin"
shot edge-long
[ "$WW" -gt 1024 ] || fail "the clock with the long name is $WW wide, not wider than the small monitor's 1024"
[ $((WX + WW)) -eq 2304 ] || fail "the wider clock's right edge is at $((WX + WW)), expected 2304 (at $WX, $WY, $WW wide)"
[ "$WX" -lt 1280 ] || fail "the wider clock starts at $WX, not across both monitors"
[ "$WY" -eq 300 ] || fail "the wider clock stands at y=$WY, expected 300"
close_clock
[ "$(saved_pos)" = "$WX, $WY" ] || fail "Pos=$(saved_pos) saved, expected $WX, $WY"

# Saved below the small monitor's reach: the clock comes up at its bottom edge, where the
# template's place for the dialog, below the clock, lies on no monitor.
step "layout 2: the Events dialog of a clock at the small monitor's bottom edge"
start_clock dialog < <(events_file "1900, 760" "" "Here")
wait_for_clock "Here Tavrin"
[ "$WX" -eq 1900 ] && [ $((WY + WH)) -eq 768 ] || fail "the clock stands at $WX, $WY, $WW by $WH, expected 1900 and its bottom at 768"
xdotool mousemove $((WX + WW / 2)) $((WY + WH / 2)) click 3
# The menu's Events item, by its mnemonic.
sleep 0.5
xdotool key e
dialog_shown() { dialog=$(find_window Events); [ -n "$dialog" ]; }
wait_until 10 "a window titled \"Events\"" dialog_shown || fail "no Events dialog after the menu's Events item"
last_geometry=
dialog_still() {
    geometry "$dialog"
    local now="$WX $WY $WW $WH"
    [ "$now" = "$last_geometry" ] && return 0
    last_geometry=$now
    sleep 0.2
    return 1
}
wait_until 5 "the Events dialog to stand still" dialog_still || fail "the Events dialog kept moving"
shot dialog
echo "the Events dialog stands at $WX, $WY, $WW by $WH"
# Whole on the small monitor, or, where it is wider or taller than that monitor (200 %), at
# the monitor's left or top edge.
on_small_monitor() {  # start length low high
    if [ "$2" -le $(($4 - $3)) ]; then [ "$1" -ge "$3" ] && [ $(($1 + $2)) -le "$4" ]; else [ "$1" -eq "$3" ]; fi
}
on_small_monitor "$WX" "$WW" 1280 2304 && on_small_monitor "$WY" "$WH" 0 768 ||
    fail "the Events dialog stands at $WX, $WY, $WW by $WH: not on the small monitor (1280, 0 to 2304, 768)"
xdotool windowfocus "$dialog" 2>/dev/null
xdotool key Escape
dialog_gone() { [ -z "$(find_window Events)" ]; }
wait_until 5 "the Events dialog to close" dialog_gone || fail "the Events dialog is still open after Escape"
close_clock

stop_server
echo "monitors_e2e: all checks passed in $SECONDS s"
