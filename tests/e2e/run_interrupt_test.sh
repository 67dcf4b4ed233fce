#!/usr/bin/env bash
# Starts the clock with scripts/run.sh, as a user does, interrupts it, and checks that the
# clock closed as its Close command closes it, saving its position, and that the script ended.
#
# Usage: run_interrupt_test.sh SOURCE_DIR WINEPREFIX
# Two runs, each in WINEPREFIX (whose wineserver it ends before and after) with a settings
# file of its own in a folder with a blank in its name, named by a Linux path; the clock is
# dragged first, so that the close has a new position to save:
#   1. in a real terminal (a tmux pane) on a private Xvfb server, from another folder, the file
#      named by its absolute path; ended by Ctrl-C typed into the pane;
#   2. without a terminal and without DISPLAY, the file named relative to the current folder;
#      run.sh's hint is run as printed, and the clock found on the display that it names;
#      ended by SIGINT to the script's whole process group, as a shell's job control sends it.
# Exit 0 when all holds, 1 when not, 77 when a tool is missing.
set -u
source_dir=$(cd "${1:?usage: run_interrupt_test.sh SOURCE_DIR WINEPREFIX}" && pwd)
prefix=$(mkdir -p "${2:?usage: run_interrupt_test.sh SOURCE_DIR WINEPREFIX}" && cd "$2" && pwd)
for tool in Xvfb xdotool setsid tmux import; do
    command -v "$tool" >/dev/null || { echo "run_interrupt_test: SKIP: $tool is not installed" >&2; exit 77; }
done
e2e_name=run_interrupt_test
# shellcheck source=wait_until.sh
source "$source_dir/tests/e2e/wait_until.sh"
# shellcheck source=../../scripts/wine-prefix.sh
source "$source_dir/scripts/wine-prefix.sh"
tavrin_wine_environment "$prefix"
export TAVRIN_WINEPREFIX=$WINEPREFIX  # run.sh's clock in this prefix, not the desktop's own

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-run.XXXXXX") || exit 1
xvfb_pid='' run_pid='' tmux_socket=$tmp/tmux.sock
cleanup() {
    [ -z "$run_pid" ] || kill -KILL -- "-$run_pid" 2>/dev/null
    tmux -S "$tmux_socket" kill-server 2>/dev/null
    tavrin_end_wineserver
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
log=$tmp/run.log
fail() {
    echo "run_interrupt_test: FAIL: $*" >&2
    echo "--- run.sh said:" >&2
    tail -20 "$log" >&2
    exit 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
display_written() { grep -q '^[0-9]' "$tmp/display" 2>/dev/null; }
wait_until 20 "Xvfb's display number" display_written || fail "Xvfb did not start"
export DISPLAY=:$(head -1 "$tmp/display")
tavrin_ensure_prefix >"$tmp/prefix.log" 2>&1 || { cat "$tmp/prefix.log" >&2; fail "cannot prepare $WINEPREFIX"; }
tavrin_end_wineserver

data="$tmp/my events"
mkdir -p "$data" "$tmp/elsewhere"
# Writes a settings file with one event named $1 in the data folder, as $1.ini.
write_settings() {
    printf '[Choice]\r\nEvent=0\r\n[Event0]\r\nName=%s\r\nMonth=Jan\r\nDay=01\r\nYear=2000\r\nHour=00\r\nMin=00\r\nSec=00\r\nAmPm=24\r\nTZ=(GMT) Monrovia\r\n' \
        "$1" >"$data/$1.ini"
}

# Waits for the clock's window, titled after the event $1, on the X display that $xdo's
# environment names, drags it by (60, 40), and checks that the drag alone saved nothing.
clock='' X='' Y=''
drag_clock() {
    local name=$1 ini=$data/$1.ini x0 y0 px py
    window_shown() { clock=$($xdo xdotool search --onlyvisible --name "^$name Tavrin\$" 2>/dev/null | head -1); [ -n "$clock" ]; }
    # run.sh may first build what is missing; a busy machine makes that slow.
    wait_until 600 "the clock's window" window_shown || fail "the clock's window did not appear"
    place() { eval "$($xdo xdotool getwindowgeometry --shell "$clock")"; }
    place
    x0=$X y0=$Y px=$((X + WIDTH * 3 / 4)) py=$((Y + HEIGHT / 2))
    moved() { place; [ "$X,$Y" = "$((x0 + 60)),$((y0 + 40))" ]; }
    $xdo xdotool mousemove "$px" "$py" mousedown 1
    for i in 1 2 3 4; do $xdo xdotool mousemove $((px + 15 * i)) $((py + 10 * i)); sleep 0.2; done
    $xdo xdotool mouseup 1
    wait_until 30 "the window at its new place" moved || fail "the drag left the window at $X,$Y, not at $((x0 + 60)),$((y0 + 40))"
    grep -q $'^Pos='"$X, $Y"$'\r$' "$ini" && fail "the drag saved the position at once: the test cannot tell a close by it"
}

# Checks that the run ended with exit code $1 and the file of event $2 holds the new position.
check_saved() {
    [ "$1" -eq 0 ] || fail "run.sh ended with exit code $1, expected 0"
    grep -q $'^Pos='"$X, $Y"$'\r$' "$data/$2.ini" || fail "the clock did not save its position $X, $Y: $(cat -A "$data/$2.ini")"
    echo "run_interrupt_test: $3 closed the clock, which saved $(grep '^Pos=' "$data/$2.ini" | tr -d '\r')"
}

# 1. A real terminal: a tmux pane, whose Ctrl-C goes to the foreground process group. What the
# pane shows is copied to the log.
write_settings Terminal
xdo=env
# bash, not sh, runs the pane: it goes on to the next line after a child that Ctrl-C did not end.
printf '%s\n' "cd '$tmp/elsewhere'" "'$source_dir/scripts/run.sh' '$data/Terminal.ini'" \
    "echo \"run.sh exit code \$?\" >'$tmp/status'" 'sleep 600' >"$tmp/pane.sh"
tmux -S "$tmux_socket" -f /dev/null new-session -d -x 200 -y 50 "bash '$tmp/pane.sh'" || fail "cannot start tmux"
tmux -S "$tmux_socket" pipe-pane -o "cat >>'$log'"
drag_clock Terminal
tmux -S "$tmux_socket" send-keys C-c
run_ended() { [ -s "$tmp/status" ]; }
wait_until 120 "run.sh to end" run_ended || fail "run.sh is still running 120 s after Ctrl-C"
check_saved "$(sed 's/^run.sh exit code //' "$tmp/status")" Terminal "Ctrl-C in a terminal"
tmux -S "$tmux_socket" kill-server
tavrin_end_wineserver

# 2. No terminal and no DISPLAY: a session and process group of its own, as a shell gives the
# command it runs in the foreground; the clock is driven on the display that the hint names.
write_settings Headless
: >"$log"
(cd "$tmp" && unset DISPLAY && exec setsid "$source_dir/scripts/run.sh" "my events/Headless.ini") >"$log" 2>&1 </dev/null &
run_pid=$!
hint=
hint_printed() { hint=$(sed -n 's/^run: no DISPLAY;.*(take a look with: \(.*\))$/\1/p' "$log"); [ -n "$hint" ]; }
wait_until 600 "run.sh's hint" hint_printed || fail "run.sh printed no hint for a missing DISPLAY"
[[ $hint == "DISPLAY=:"[0-9]*" XAUTHORITY=/"*" import -window root shot.png" ]] || fail "the hint names no display and authorisation: $hint"
xdo="env ${hint% import *}"
# The paths it prints can be used from any folder: the terminal clock's whole, the settings
# file's as the clock gets it.
cli=$(sed -n 's/^run: the terminal clock is //p' "$log")
[[ $cli == /* ]] && [ -x "$cli" ] || fail "run.sh names the terminal clock \"$cli\", which is no program from here"
grep -q '^run: the clock starts as: Tavrin.exe [A-Z]:\\.*\\my events\\Headless.ini$' "$log" ||
    fail "run.sh did not hand the clock the Windows path of my events/Headless.ini"
drag_clock Headless
(cd "$tmp" && eval "$hint") || fail "the hint failed as printed: $hint"
[ "$(identify -format '%w %h' "$tmp/shot.png" 2>/dev/null)" = "1024 768" ] || fail "the hint made no picture of the display: $hint"
kill -INT -- "-$run_pid"
run_ended() { ! kill -0 "$run_pid" 2>/dev/null; }
wait_until 120 "run.sh to end" run_ended || fail "run.sh is still running 120 s after SIGINT"
wait "$run_pid"
status=$?
run_pid=
check_saved "$status" Headless "SIGINT to the process group"
