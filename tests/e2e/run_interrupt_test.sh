#!/usr/bin/env bash
# Starts the clock with scripts/run.sh, as a user does, interrupts it as Ctrl-C in its
# terminal does (SIGINT to the script's whole process group), and checks that the clock
# closed as its Close command closes it, saving its position, and that the script ended.
#
# Usage: run_interrupt_test.sh SOURCE_DIR WINEPREFIX
# It runs on a private Xvfb server, in WINEPREFIX (whose wineserver it ends before and after),
# with a settings file of its own; the clock is dragged first, so that the close has a new
# position to save.
# Exit 0 when all holds, 1 when not, 77 when a tool is missing.
set -u
source_dir=$(cd "${1:?usage: run_interrupt_test.sh SOURCE_DIR WINEPREFIX}" && pwd)
prefix=$(mkdir -p "${2:?usage: run_interrupt_test.sh SOURCE_DIR WINEPREFIX}" && cd "$2" && pwd)
for tool in Xvfb xdotool setsid; do
    command -v "$tool" >/dev/null || { echo "run_interrupt_test: SKIP: $tool is not installed" >&2; exit 77; }
done
# shellcheck source=../../scripts/wine-prefix.sh
source "$source_dir/scripts/wine-prefix.sh"
tavrin_wine_environment "$prefix"
export TAVRIN_WINEPREFIX=$WINEPREFIX  # run.sh's clock in this prefix, not the desktop's own

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-run.XXXXXX") || exit 1
xvfb_pid='' run_pid=''
cleanup() {
    [ -z "$run_pid" ] || kill -KILL -- "-$run_pid" 2>/dev/null
    tavrin_end_wineserver
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
    echo "run_interrupt_test: FAIL: $*" >&2
    echo "--- run.sh said:" >&2
    tail -20 "$tmp/run.log" >&2
    exit 1
}

# Runs the command after $1 every 0.2 s until it succeeds; false after $1 seconds.
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
display_written() { grep -q '^[0-9]' "$tmp/display" 2>/dev/null; }
wait_until 20 display_written || fail "Xvfb did not start"
export DISPLAY=:$(head -1 "$tmp/display")
tavrin_ensure_prefix >"$tmp/prefix.log" 2>&1 || { cat "$tmp/prefix.log" >&2; fail "cannot prepare $WINEPREFIX"; }
tavrin_end_wineserver

printf '[Choice]\r\nEvent=0\r\n[Event0]\r\nName=Interrupted\r\nMonth=Jan\r\nDay=01\r\nYear=2000\r\nHour=00\r\nMin=00\r\nSec=00\r\nAmPm=24\r\nTZ=(GMT) Monrovia\r\n' \
    >"$tmp/run.ini"
# A session and process group of its own, as a shell gives the command it runs in the foreground.
(cd "$tmp" && exec setsid "$source_dir/scripts/run.sh" run.ini) >"$tmp/run.log" 2>&1 </dev/null &
run_pid=$!

# run.sh may first build what is missing; a busy machine makes that slow.
clock=
window_shown() { clock=$(xdotool search --onlyvisible --name '^Interrupted Tavrin$' 2>/dev/null | head -1); [ -n "$clock" ]; }
wait_until 600 window_shown || fail "the clock's window did not appear"

# The start writes the position it found; a drag moves the window, whose new place only the
# close saves.
place() { eval "$(xdotool getwindowgeometry --shell "$clock")"; }
place
x0=$X y0=$Y px=$((X + WIDTH * 3 / 4)) py=$((Y + HEIGHT / 2))
moved() { place; [ "$X,$Y" = "$((x0 + 60)),$((y0 + 40))" ]; }
xdotool mousemove "$px" "$py" mousedown 1
for i in 1 2 3 4; do xdotool mousemove $((px + 15 * i)) $((py + 10 * i)); sleep 0.2; done
xdotool mouseup 1
wait_until 30 moved || fail "the drag left the window at $X,$Y, not at $((x0 + 60)),$((y0 + 40))"
grep -q $'^Pos='"$X, $Y"$'\r$' "$tmp/run.ini" && fail "the drag saved the position at once: the test cannot tell a close by it"

kill -INT -- "-$run_pid"
run_ended() { ! kill -0 "$run_pid" 2>/dev/null; }
wait_until 120 run_ended || fail "run.sh is still running 120 s after Ctrl-C"
wait "$run_pid"
status=$?
run_pid=
[ "$status" -eq 0 ] || fail "run.sh ended with exit code $status, expected 0"
grep -q $'^Pos='"$X, $Y"$'\r$' "$tmp/run.ini" || fail "the clock did not save its position $X, $Y: $(cat -A "$tmp/run.ini")"
echo "run_interrupt_test: Ctrl-C closed the clock, which saved $(grep '^Pos=' "$tmp/run.ini" | tr -d '\r')"
