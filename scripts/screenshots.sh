#!/usr/bin/env bash
# Makes the README's pictures, docs/clock.png, docs/events.png, docs/noborder.png, docs/right-to-left.png, docs/cjk.png, docs/as-typed.png and docs/events-144dpi.png, from the real Tavrin.exe under Wine.
#
# Run:  scripts/screenshots.sh [TAVRIN.EXE]   (default build/windows/window/Tavrin.exe, built
#       by the windows preset)
# The program runs twice on a private Xvfb server, in a temporary folder with a settings file
# of a few events written here: first framed in its own colours, where the clock is taken and
# then the Events dialog as it opens over it; then without a frame in amber on dark blue; then
# a right-to-left name, one in CJK and Cyrillic, and one with accents typed as marks and an
# emoji; then
# the clock and the dialog again on a screen of 144 pixels per inch. The clock's own pictures
# are doubled in size pixel for pixel. The faces show the time of the run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
exe=${1:-$root/build/windows/window/Tavrin.exe}
[ -f "$exe" ] || { echo "screenshots: no $exe; build it with the windows preset" >&2; exit 1; }
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
for tool in Xvfb xdotool xwininfo import convert compare; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is not installed (scripts/install-deps.sh windows)" >&2; exit 1; }
done

# shellcheck source-path=SCRIPTDIR source=wine-prefix.sh
source "$root/scripts/wine-prefix.sh"
tavrin_wine_environment "$root/build/windows/wineprefix"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-shots.XXXXXX")
xvfb_pid='' program_pid=''
cleanup() {
  [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# Runs the command after $1 and $2 every 50 ms until it succeeds; after $1 seconds it says
# that it gave up waiting for $2 and ends the script.
wait_until() {
  local limit=$1 what=$2 deadline
  shift 2
  deadline=$(( $(date +%s%N) + limit * 1000000000 ))
  until "$@"; do
    [ "$(date +%s%N)" -lt "$deadline" ] || { echo "screenshots: gave up after $limit s waiting for $what" >&2; exit 1; }
    sleep 0.05
  done
}

# The mapped top-level window titled exactly $1, in window; false when there is none.
find_window() { window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1); [ -n "$window" ]; }

# True when the program's pop-up menu is shown: an unnamed top-level window of it, larger than 1 by 1.
menu_open() {
  local id
  for id in $(xwininfo -root -children | awk '/\(has no name\): \("tavrin.exe"/ && $0 !~ / 1x1\+/ {print $1}'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && return 0
  done
  return 1
}

# Sets X Y W H to window $1's rectangle on the screen.
rect() {
  local info
  info=$(xwininfo -id "$1")
  X=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info") Y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
  W=$(awk '/Width:/ {print $2}' <<<"$info") H=$(awk '/Height:/ {print $2}' <<<"$info")
}

# True when the screen looks as it did at the last call: everything has been painted. The
# screenshot is kept as $tmp/screen.png.
screen_still() {
  import -window root "$tmp/now.png"
  local same=0
  [ -f "$tmp/screen.png" ] && [ "$(compare -metric AE "$tmp/now.png" "$tmp/screen.png" null: 2>&1)" = 0 ] && same=1
  mv "$tmp/now.png" "$tmp/screen.png"
  [ "$same" -eq 1 ]
}
# Waits for a still screen; the clock's seconds change once a second, so two screenshots in a
# row agree between its ticks.
wait_still() { rm -f "$tmp/screen.png"; wait_until 5 "the screen to settle" screen_still; }

# Starts the program in $tmp with the settings file of $1 events and the Choice lines that follow.
start_program() {
  write_settings "$@" >"$tmp/Tavrin.ini"
  (cd "$tmp" && exec "$tavrin_wine" "$exe") >"$tmp/wine.log" 2>&1 &
  program_pid=$!
}
stop_program() {
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  program_pid=
}

# The events of the settings file, one a line: name|month|day|year|hour|min|sec|ampm|zone.
# Four that read well; the pictures of names in other scripts set their own.
default_events='Moved to Lisbon|Sep|01|2019|09|30|00|am|(GMT) Greenwich
Launch|Mar|14|2031|10|00|00|am|(GMT-05:00) Eas
Marathon PB|Apr|21|2024|11|42|17|am|(GMT-05:00) Eas
Y2k|Jan|01|2000|12|00|00|am|(GMT) Greenwich'
events=$default_events

# The settings: the Choice section's lines given, then the events.
write_settings() {
  printf '[Choice]\r\nEvent=0\r\n'
  printf '%s\r\n' "$@"
  local i=0 name month day year hour min sec ampm tz
  while IFS='|' read -r name month day year hour min sec ampm tz; do
    printf '[Event%d]\r\nName=%s\r\nMonth=%s\r\nDay=%s\r\nYear=%s\r\nHour=%s\r\nMin=%s\r\nSec=%s\r\nAmPm=%s\r\nTZ=%s\r\n' \
      "$i" "$name" "$month" "$day" "$year" "$hour" "$min" "$sec" "$ampm" "$tz"
    i=$((i + 1))
  done <<<"$events"
}

# Black around a crop stands for the empty screen; no time stamps in the files.
write_png() { local out=$1; shift; convert "$@" -strip -define png:exclude-chunks=date,time "$root/$out"; echo "$out"; }

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
display_written() { grep -q '^[0-9]' "$tmp/display" 2>/dev/null; }
wait_until 10 "Xvfb to start" display_written
DISPLAY=:$(head -1 "$tmp/display")
export DISPLAY
tavrin_ensure_prefix

# Opens the Events dialog from the clock's menu (right button, E) and writes picture $1 of the
# clock and the dialog together; the clock is the window at X Y W H.
shoot_events_over_clock() {
  local cx=$X cy=$Y cw=$W ch=$H left top right bottom
  xdotool mousemove $((cx + cw / 2)) $((cy + ch / 2)) click 3
  wait_until 5 "the clock's menu" menu_open
  xdotool key e
  wait_until 5 'the window "Events"' find_window Events
  wait_still
  rect "$window"
  left=$((cx < X ? cx : X)) top=$((cy < Y ? cy : Y))
  right=$((cx + cw > X + W ? cx + cw : X + W)) bottom=$((cy + ch > Y + H ? cy + ch : Y + H))
  write_png "$1" "$tmp/screen.png" -crop "$((right - left))x$((bottom - top))+${left}+${top}" +repage \
    -bordercolor black -border 6
}

# The clock, framed, in its own colours; then the Events dialog from its menu.
start_program "Pos=16, 16"
wait_until 30 'the clock "Moved to Lisbon Tavrin"' find_window "Moved to Lisbon Tavrin"
clock=$window
wait_still
rect "$clock"
write_png docs/clock.png "$tmp/screen.png" -crop "${W}x${H}+${X}+${Y}" +repage -bordercolor black -border 4 -sample 200%
shoot_events_over_clock docs/events.png
stop_program

# Without a frame, amber characters on dark blue.
start_program "Pos=16, 16" "Noborder=1" "CharRed=255" "CharGrn=176" "CharBlu=0" "BackRed=16" "BackGrn=32" "BackBlu=72"
wait_until 30 'the clock "Moved to Lisbon Tavrin"' find_window "Moved to Lisbon Tavrin"
clock=$window
wait_still
rect "$clock"
write_png docs/noborder.png "$tmp/screen.png" -crop "${W}x${H}+${X}+${Y}" +repage -bordercolor black -border 4 -sample 200%
stop_program

# A right-to-left name before its instant, a name in Chinese, Japanese and Russian that the
# default face's font lacks, and a name typed with accents as marks and an emoji, each beside
# its counter. The title bar holds the name.
shoot_face() {
  local out=$1
  events=$2
  start_program "Pos=16, 16"
  wait_until 30 "the clock" find_window ".* Tavrin"
  wait_still
  rect "$window"
  write_png "$out" "$tmp/screen.png" -crop "${W}x${H}+${X}+${Y}" +repage -bordercolor black -border 4 -sample 200%
  stop_program
  events=$default_events
}
shoot_face docs/right-to-left.png $'\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d|Mar|14|2031|10|00|00|am|(GMT-05:00) Eas'
shoot_face docs/cjk.png $'\xe4\xb8\xad\xe6\x96\x87 \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xd0\x96\xd1\x83\xd0\xba|Sep|01|2019|09|30|00|am|(GMT) Greenwich'
# "Café with Zoë 😀", each accent typed as a separate mark after its letter (U+0301, U+0308).
shoot_face docs/as-typed.png $'Cafe\xcc\x81 with Zoe\xcc\x88 \xf0\x9f\x98\x80|Mar|14|2031|10|00|00|am|(GMT-05:00) Eas'

# At 150 % (144 pixels per inch), in the prefix's copy with that scale: the clock and the
# Events dialog as they open, at their own size.
tavrin_use_dpi_prefix 144
start_program "Pos=16, 16"
wait_until 30 'the clock "Moved to Lisbon Tavrin"' find_window "Moved to Lisbon Tavrin"
wait_still
rect "$window"
shoot_events_over_clock docs/events-144dpi.png
stop_program
