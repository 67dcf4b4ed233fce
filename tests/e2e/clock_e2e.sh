#!/usr/bin/env bash
# End-to-end test of Tavrin.exe under Wine on a private X server, driven with the pointer and keys as a user would.
#
# Usage: clock_e2e.sh TAVRIN.EXE [WINEPREFIX] [ARTIFACT_DIR] [TAVRIN-CLI.EXE]
#
# Four runs, each in a new temporary folder:
#   1. holding only a prepared settings file of three events, frameless, at 300, 200: the
#      saved position and frame, the arrow keys, the step zone (clicked, double-clicked and
#      held) and Close from the right-button menu;
#   2. in an empty folder (a first run): title, size and colours of the face, the running
#      clock, the menu with its check marks, adding an event in the Events dialog, Noborder,
#      Always on Top, a drag, minimising with a double click and restoring from the system
#      menu, Close, and the position saved on the way out.
#   3. a Windows-1252 file in a folder named "Жук 東京", named on the command line in a UTF-8
#      locale: a step and Close leave it byte for byte as it was apart from Event; names in
#      other scripts typed into the Events dialog turn it into UTF-16LE, and a restart shows
#      them.
#   4. settings files named as Windows names them: a full path with a blank (which Wine quotes
#      in the command line) and one without, each from another folder, and a name past the
#      path limit (warned about, nothing created); the menu key and Shift+F10 open the menu at
#      the clock with Minimize enabled, and its Minimize minimises; tavrin-cli.exe reads a
#      Cyrillic and CJK path and prints a Cyrillic --format (the TAVRIN-CLI.EXE argument,
#      default cli/tavrin-cli.exe beside the program's folder).
#   5. a file of 50 events whose 50th is selected: Enter in the Events dialog keeps all 50
#      and the selection, and the file is left as it was.
# Each run keeps its own folder in ARTIFACT_DIR (default: e2e-artifacts beside the program's
# folder), run-DATE-TIME-PID, with "latest" linking to the newest; the last ten are kept. It
# holds the script's own log (e2e.log), every screenshot, named by step, windows.txt giving
# the windows' rectangles in them, the settings files and Wine's output. The first failed check ends the script
# with status 1 and a message naming the step; a missing tool gives status 77.
#
# Nothing waits a fixed time for the program: every step waits, polling, for what it needs to
# see (a window's title, a file's content, pixels), up to a time-out. Only the held press and
# the quiet after its release are watched for a set time, since that time is what they test.
#
# Checks read "test && test || fail", and many functions are called only through wait_until:
# shellcheck disable=SC2015,SC2317
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exe=${1:?usage: clock_e2e.sh TAVRIN.EXE [WINEPREFIX] [ARTIFACT_DIR] [TAVRIN-CLI.EXE]}
[ -f "$exe" ] || { echo "clock_e2e: no program at $exe" >&2; exit 2; }
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
art=${3:-$(dirname "$(dirname "$exe")")/e2e-artifacts}
cli=${4:-$(dirname "$(dirname "$exe")")/cli/tavrin-cli.exe}

for tool in Xvfb xdotool xwininfo import convert compare flock; do
    command -v "$tool" >/dev/null || { echo "clock_e2e: SKIP: $tool is not installed" >&2; exit 77; }
done

# shellcheck source-path=SCRIPTDIR source=../../scripts/wine-prefix.sh
source "$here/../../scripts/wine-prefix.sh"
tavrin_wine_environment "${2:-}"

runs=$art
art=$runs/run-$(date +%Y%m%d-%H%M%S)-$$
mkdir -p "$art" || exit 2
ln -sfn "$(basename "$art")" "$runs/latest"
# The ten newest runs stay; run folders sort by their date and time.
find "$runs" -mindepth 1 -maxdepth 1 -type d -name 'run-*' | sort | head -n -10 | xargs -r rm -rf
# Everything the script says goes to its log as well, so a failure's account outlives the run.
exec > >(tee "$art/e2e.log") 2> >(tee -a "$art/e2e.log" >&2)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-e2e.XXXXXX") || exit 2

xvfb_pid='' program_pid='' step_name=start started=$SECONDS
started_ns=$(date +%s%N)

cleanup() {
    if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
        kill "$program_pid" 2>/dev/null
        wait_until 0.5 "the program to end" program_ended 2>/dev/null || kill -9 "$program_pid" 2>/dev/null
    fi
    tavrin_end_wineserver
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

elapsed() { echo $(( ($(date +%s%N) - started_ns) / 1000000 )) | awk '{printf "%5.1f s", $1 / 1000}'; }
step() { step_name=$1; echo "[$(elapsed)] $1"; }
fail() {
    echo "clock_e2e: FAIL in step \"$step_name\": $*" >&2
    echo "clock_e2e: screenshots and logs are in $art" >&2
    [ -n "${run_dir:-}" ] && [ -f "$run_dir/Tavrin.ini" ] && cp "$run_dir/Tavrin.ini" "$art/failed-run.ini"
    exit 1
}

e2e_name=clock_e2e
# shellcheck source=wait_until.sh
source "$here/wait_until.sh"

# ---------------------------------------------------------------- the X server and Wine

# Xvfb chooses a free display number itself and writes it to the descriptor it is given.
step "starting a private X server"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" >"$art/xvfb.log" 2>&1 &
xvfb_pid=$!
display_written() { grep -q '^[0-9]' "$tmp/display" 2>/dev/null; }
wait_until 10 "Xvfb to write its display number" display_written || fail "Xvfb did not start (see xvfb.log)"
DISPLAY=:$(head -1 "$tmp/display")
export DISPLAY

step "checking the Wine prefix $WINEPREFIX"
tavrin_ensure_prefix >"$art/wine-prefix.log" 2>&1 || fail "cannot prepare the Wine prefix (see wine-prefix.log)"
# A wineserver still running from an earlier program keeps its desktop on that program's
# display; ended, the clock's desktop starts on this private server.
tavrin_end_wineserver

# Starts the program in the folder $1, its output in the log $2.
start_program() {
    run_dir=$1
    ( cd "$run_dir" && exec "$tavrin_wine" "$exe" ) >"$art/$2" 2>&1 &
    program_pid=$!
}

program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }

# Waits for the program to end by itself; fails unless it does within $1 s with code 0.
expect_exit() {
    local status
    wait_until "$1" "the program to end" program_ended || fail "the program is still running $1 s after Close"
    wait "$program_pid"
    status=$?
    program_pid=
    [ "$status" -eq 0 ] || fail "the program ended with exit code $status, expected 0"
}

# ---------------------------------------------------------------- windows and screenshots

# The mapped top-level window titled exactly $1, or nothing.
find_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }

# Sets WX, WY, WW, WH and MAPPED for the window $1.
geometry() {
    local info
    info=$(xwininfo -id "$1" 2>/dev/null) || fail "window $1 has gone"
    WX=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
    WY=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
    WW=$(awk '/Width:/ {print $2}' <<<"$info")
    WH=$(awk '/Height:/ {print $2}' <<<"$info")
    MAPPED=$(grep -q 'Map State: IsViewable' <<<"$info" && echo 1 || echo 0)
}

title_is() { [ "$(xdotool getwindowname "$clock" 2>/dev/null)" = "$1" ]; }
expect_title() {
    wait_until "${2:-3}" "the title \"$1\"" title_is "$1" ||
        fail "the clock's title is \"$(xdotool getwindowname "$clock" 2>/dev/null)\", expected \"$1\""
}

# A screenshot of the whole screen as $art/$1.png; the clock's rectangle is noted in windows.txt.
shot() {
    import -window root "$art/$1.png" || fail "cannot take a screenshot"
    geometry "$clock"
    echo "$1 clock $WX $WY $WW $WH" >>"$art/windows.txt"
}

# Crops the rectangle W H X Y of screenshot $1 into $tmp/$2.png.
crop() { convert "$art/$1.png" -crop "${3}x${4}+${5}+${6}" +repage "$tmp/$2.png"; }

# Number of pixels of $tmp/$1.png that have exactly the colour $2.
count_colour() {
    convert "$tmp/$1.png" -fill black +opaque "$2" -fill white -opaque "$2" -colorspace gray \
        -format '%[fx:round(mean*w*h)]' info:
}

# Number of pixels of $tmp/$1.png that are neither black nor a blend of black and the
# character colour (0,255,190), as the font's smoothed edges are.
count_foreign() {
    convert "$tmp/$1.png" -fx 'r > 0.012 || abs(b - g * 190 / 255) > 0.012 ? 1 : 0' -colorspace gray \
        -format '%[fx:round(mean*w*h)]' info:
}

# Number of pixels that differ between $tmp/$1.png and $tmp/$2.png; 999999 when their sizes differ.
count_changed() {
    compare -metric AE "$tmp/$1.png" "$tmp/$2.png" null: 2>&1 |
        awk '{ if ($1 ~ /^[0-9.e+]+$/) print int($1); else print 999999 }'
}

# Crops window $1 from a new screenshot into $tmp/$2.png.
grab() { geometry "$1"; import -window root -crop "${WW}x${WH}+${WX}+${WY}" +repage "$tmp/$2.png"; }

# True when window $1 looks as it did at the last call (for the same $2) and, if $3 is given,
# not as $tmp/$3.png: it has been painted and has stopped changing. Its picture is kept in
# $tmp/$2.png.
window_still() {
    local same=1
    grab "$1" "$2-now" || return 1
    [ -f "$tmp/$2.png" ] && [ "$(count_changed "$2-now" "$2")" -eq 0 ] || same=0
    [ -z "${3:-}" ] || [ "$(count_changed "$2-now" "$3")" -gt 0 ] || same=0
    mv "$tmp/$2-now.png" "$tmp/$2.png"
    [ "$same" -eq 1 ]
}
# Waits for window $1 to be painted and still, as window_still "$1" "$2" "$3" sees it.
wait_still() {
    rm -f "$tmp/$2.png"
    wait_until 5 "the picture of ${2%%-*} to settle" window_still "$@"
}

# Number of non-black pixels on the outermost ring of $tmp/$1.png.
count_ring() {
    local w h
    read -r w h < <(identify -format '%w %h' "$tmp/$1.png")
    convert "$tmp/$1.png" -fill black -draw "rectangle 1,1 $((w - 2)),$((h - 2))" -fill white +opaque black \
        -colorspace gray -format '%[fx:round(mean*w*h)]' info:
}

# Checks that the face in screenshot $1 is the character colour on black: $2 is the frame's
# width to leave out (0 without a frame).
check_face_colours() {
    local f=$2 green foreign black total
    geometry "$clock"
    crop "$1" face $((WW - 2 * f)) $((WH - 2 * f)) $((WX + f)) $((WY + f))
    total=$(( (WW - 2 * f) * (WH - 2 * f) ))
    green=$(count_colour face 'rgb(0,255,190)')
    black=$(count_colour face 'rgb(0,0,0)')
    foreign=$(count_foreign face)
    [ "$green" -ge 40 ] || fail "only $green pixels of the character colour (0,255,190) in the face, expected 40 or more"
    [ $((black * 2)) -ge "$total" ] || fail "only $black of $total face pixels are black background"
    [ "$foreign" -eq 0 ] || fail "$foreign face pixels are neither black nor the character colour"
}

# The clock is laid out (more than 1 by 1) and shows its face: 40 pixels of the character
# colour or more.
face_shown() {
    geometry "$clock"
    [ "$WW" -gt 1 ] && [ "$WH" -gt 1 ] && grab "$clock" face-now &&
        [ "$(count_colour face-now 'rgb(0,255,190)')" -ge 40 ]
}
# Waits until the clock shows its face and has stopped changing, apart from its ticks.
clock_ready() { face_shown && window_still "$clock" clock; }
wait_clock_ready() {
    rm -f "$tmp/clock.png"
    wait_until 5 "the clock to show its face" clock_ready || fail "the clock shows no face (see ${1:-the screen})"
}

# Waits up to 30 s for the clock window titled $1, then for its face to settle; $2 is the
# program's log, named when it fails. Sets clock.
clock_title=
found_clock() { clock=$(find_window "$clock_title"); [ -n "$clock" ]; }
wait_for_clock() {
    clock_title=$1
    wait_until 30 "a window titled \"$1\"" found_clock || fail "no window titled \"$1\" within 30 s (see $2)"
    wait_clock_ready "$2"
}

# Checks that the clock runs: the face changes within 2.5 s.
face_changed() { grab "$clock" tick1 && [ "$(count_changed tick0 tick1)" -gt 0 ]; }
check_ticking() {
    grab "$clock" tick0 || fail "cannot take a screenshot"
    wait_until 2.5 "the face to change" face_changed || fail "the face did not change in 2.5 s: the clock is not running"
}

# ---------------------------------------------------------------- the settings file

# The value of key $3 in section $2 of the settings file $1.
ini_get() {
    tr -d '\r' <"$1" | awk -v section="[$2]" -v key="$3" '
        /^\[/ { inside = (tolower($0) == tolower(section)); next }
        inside && index($0, "=") { k = substr($0, 1, index($0, "=") - 1)
                                   if (tolower(k) == tolower(key)) { print substr($0, index($0, "=") + 1); exit } }'
}
ini_is() { [ "$(ini_get "$run_dir/Tavrin.ini" "$1" "$2")" = "$3" ]; }
expect_ini() {
    wait_until "${4:-2}" "[$1] $2=$3 in Tavrin.ini" ini_is "$1" "$2" "$3" ||
        fail "Tavrin.ini has [$1] $2=\"$(ini_get "$run_dir/Tavrin.ini" "$1" "$2")\", expected \"$3\""
}

# ---------------------------------------------------------------- the menu

# The mapped pop-up menu of the program: "id" of the unnamed top-level window bigger than 1 by 1.
find_popup() {
    local id
    for id in $(xwininfo -root -children | awk '/\(has no name\): \("tavrin.exe"/ && $0 !~ / 1x1\+/ {print $1}'); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && { echo "$id"; return 0; }
    done
    return 1
}
popup_open() { [ -n "$(find_popup)" ]; }
popup_closed() { [ -z "$(find_popup)" ]; }

# Opens the right-button menu over the clock's middle.
open_menu() {
    geometry "$clock"
    xdotool mousemove $((WX + WW / 2)) $((WY + WH / 2)) click 3
}

# Reads the open menu from a screenshot named $1: its text lines (LINE_TOP, LINE_BOTTOM, in
# menu rows), the separators between them (LINE_GROUP numbers the groups) and the left edge of
# the item texts (TEXT_LEFT). The program's seven items are the last group. The menu is read
# from new screenshots until it reads the same twice: a menu caught while it is still painting
# is read again.
read_menu() {
    wait_until 3 "the menu to open" popup_open || fail "the menu did not open"
    MENU_LAST=
    wait_until 3 "the menu to be painted" menu_still "$1" || fail "$MENU_ERR (see $1.png)"
}
menu_still() {
    parse_menu "$1" || return 1
    local now="$MX $MY $MW $MH ${LINE_TOP[*]} ${LINE_BOTTOM[*]} ${LINE_GROUP[*]} $TEXT_LEFT"
    if [ "$now" = "$MENU_LAST" ] && [ "$(count_changed menu menu-last)" -eq 0 ]; then return 0; fi
    MENU_LAST=$now
    cp "$tmp/menu.png" "$tmp/menu-last.png"
    MENU_ERR="the menu was still changing"
    return 1
}

parse_menu() {
    local id profile layout t b g
    id=$(find_popup) || { MENU_ERR="the menu closed by itself"; return 1; }
    import -window root "$art/$1.png" || fail "cannot take a screenshot"
    geometry "$id"
    MX=$WX MY=$WY MW=$WW MH=$WH
    crop "$1" menu $((MW - 4)) $((MH - 4)) $((MX + 2)) $((MY + 2))
    MENU_BG=$(convert "$tmp/menu.png" -format %c histogram:info:- | sort -rn | head -1 |
        sed 's/.*\(#[0-9A-Fa-f]\{6\}\).*/\1/')
    # Ink (anything but the menu's background) in black on white, then one mean per row.
    convert "$tmp/menu.png" -fill black +opaque "$MENU_BG" -fill white -opaque "$MENU_BG" -colorspace gray \
        "$tmp/menu-ink.png"
    profile=$(convert "$tmp/menu-ink.png" -scale "1x$((MH - 4))!" -depth 8 txt:- |
        awk -F'[ ,:()]+' 'NR > 1 {print $2, $4}')
    # Rows fully dark for at most 3 rows are separators; a longer dark band is a highlighted
    # item; other rows with ink are text; text rows less than 3 blank rows apart form one line.
    layout=$(awk '
        function close_dark() {
            if (dark_run > 0) {
                if (dark_run <= 3) { if (in_line) end_line(); group++ }
                else { if (!in_line) { top = dark_start; in_line = 1 } bottom = dark_start + dark_run - 1 }
            }
            dark_run = 0
        }
        function end_line() { print top, bottom, group; in_line = 0 }
        { y = $1; v = $2 }
        v < 128 { if (dark_run == 0) dark_start = y; dark_run++; next }
        { close_dark() }
        v < 255 { if (!in_line) { top = y; in_line = 1 } bottom = y; next }
        in_line && y - bottom > 2 { end_line() }
        END { close_dark(); if (in_line) end_line() }' <<<"$profile")
    LINE_TOP=() LINE_BOTTOM=() LINE_GROUP=()
    while read -r t b g; do
        [ -n "$t" ] && LINE_TOP+=("$t") LINE_BOTTOM+=("$b") LINE_GROUP+=("$g")
    done <<<"$layout"
    LINES=${#LINE_TOP[@]}
    [ "$LINES" -ge 11 ] || { MENU_ERR="the menu shows $LINES lines of text, expected at least 11"; return 1; }
    LAST_GROUP=${LINE_GROUP[$((LINES - 1))]}
    FIRST_OWN=$((LINES - 7))
    for ((t = FIRST_OWN; t < LINES; t++)); do
        [ "${LINE_GROUP[$t]}" = "$LAST_GROUP" ] ||
            { MENU_ERR="the menu's last group does not hold the program's seven items"; return 1; }
    done
    [ "${LINE_GROUP[$((FIRST_OWN - 1))]}" != "$LAST_GROUP" ] ||
        { MENU_ERR="the menu's last group holds more than seven items"; return 1; }
    # The text's left edge, from the "Font..." line, which never has a check mark.
    own 2
    TEXT_LEFT=$(convert "$tmp/menu-ink.png" -crop "$((MW - 4))x$((LINE_BOTTOM[L] - LINE_TOP[L] + 1))+0+${LINE_TOP[L]}" \
        +repage -scale "$((MW - 4))x1!" -depth 8 txt:- | awk -F'[ ,:()]+' 'NR > 1 && $4 < 255 {print $1; exit}')
    [ -n "$TEXT_LEFT" ] && [ "$TEXT_LEFT" -ge 6 ] || { MENU_ERR="cannot find the menu's check-mark column"; return 1; }
    echo "$1 menu $MX $MY $MW $MH" >>"$art/windows.txt"
}

# L = the line of the program's item $1 (0 Always on Top, 1 Events, 2 Font, 3 Character
# Color, 4 Background Color, 5 Noborder, 6 About).
own() { L=$((FIRST_OWN + $1)); }
# L = the line of the platform's Close: the only line of the group after the first.
close_line() {
    local i count=0
    for ((i = 0; i < LINES; i++)); do
        [ "${LINE_GROUP[$i]}" = "$((LINE_GROUP[0] + 1))" ] && { L=$i; count=$((count + 1)); }
    done
    [ "$count" -eq 1 ] || fail "the menu's second group has $count lines, expected Close alone"
}

# Pixels of ink in line L's check-mark column, left of its text.
check_ink() {
    convert "$tmp/menu-ink.png" -crop "$((TEXT_LEFT - 3))x$((LINE_BOTTOM[L] - LINE_TOP[L] + 3))+1+$((LINE_TOP[L] - 1))" \
        +repage -format '%[fx:round((1-mean)*w*h)]' info:
}
expect_checked() { [ "$(check_ink)" -ge 4 ] || fail "$1 has no check mark in the menu (see $2.png)"; }
expect_unchecked() { [ "$(check_ink)" -eq 0 ] || fail "$1 has a check mark in the menu (see $2.png)"; }

# Pixels of the menu text colour (black) in line L's text: none when the item is grayed.
text_ink() {
    convert "$tmp/menu.png" -crop "$((MW - 4 - TEXT_LEFT))x$((LINE_BOTTOM[L] - LINE_TOP[L] + 1))+$TEXT_LEFT+${LINE_TOP[L]}" \
        +repage -fill white +opaque black -fill black -opaque black -colorspace gray \
        -format '%[fx:round((1-mean)*w*h)]' info:
}
expect_enabled() { [ "$(text_ink)" -gt 0 ] || fail "$1 is grayed in the menu, expected enabled (see $2.png)"; }

# True when line L of the open menu shows the highlight: the pixel just left of its text,
# blank otherwise, is not the menu's background.
line_highlighted() {
    local x=$((MX + 2 + TEXT_LEFT - 2)) y=$((MY + 2 + (LINE_TOP[L] + LINE_BOTTOM[L]) / 2))
    [ "$(import -window root -crop "1x1+$x+$y" -depth 8 txt:- | grep -o '#[0-9A-Fa-f]\{6\}' | head -1)" != "$MENU_BG" ]
}
# Chooses line L of the open menu with the left button, once the pointer has highlighted it.
choose() {
    xdotool mousemove $((MX + MW / 2)) $((MY + 2 + (LINE_TOP[L] + LINE_BOTTOM[L]) / 2))
    wait_until 3 "menu line $L to be highlighted" line_highlighted || fail "the pointer over menu line $L does not highlight it"
    xdotool click 1
    wait_until 3 "the menu to close" popup_closed || fail "the menu stayed open after a choice"
}

# ================================================================ run 1: three events

step "run 1: starting with three prepared events, frameless, at 300, 200"
mkdir "$tmp/run1"
cat >"$tmp/run1/Tavrin.ini" <<'EOF'
[Choice]
Pos=300, 200
Event=0
Noborder=1
[Event0]
Name=E0
Month=Jan
Day=01
Year=2000
Hour=00
Min=00
Sec=00
AmPm=24
TZ=(GMT) Greenwich
[Event1]
Name=E1
Month=Jul
Day=04
Year=2010
Hour=12
Min=30
Sec=00
AmPm=pm
TZ=(GMT) Greenwich
[Event2]
Name=E2
Month=Dec
Day=31
Year=2030
Hour=11
Min=59
Sec=59
AmPm=pm
TZ=(GMT) Greenwich
EOF
start_program "$tmp/run1" wine-run1.log
clock=
wait_for_clock "E0 Tavrin" wine-run1.log
shot 01-three-events
[ "$WX,$WY" = "300,200" ] || fail "the window is at $WX,$WY, expected the saved position 300,200"
crop 01-three-events clock1 "$WW" "$WH" "$WX" "$WY"
[ "$(count_ring clock1)" -eq 0 ] || fail "the window has a frame although Noborder=1 (see 01-three-events.png)"
check_face_colours 01-three-events 0

step "run 1: arrow keys step through the events, wrapping at both ends"
xdotool windowfocus "$clock" 2>/dev/null
for key_title in "Right:E1 Tavrin" "Right:E2 Tavrin" "Right:E0 Tavrin" "Left:E2 Tavrin" "Up:E1 Tavrin" \
                 "Down:E2 Tavrin" "Down:E0 Tavrin" "Up:E2 Tavrin"; do
    xdotool key "${key_title%%:*}"
    expect_title "${key_title#*:}"
done
# Keys are handled in order: once the Left after them has stepped back from E2 to E1, the
# keys before it have been handled, and none of them may have stepped.
xdotool key Home space a Left
wait_until 3 "the title \"E1 Tavrin\" after Home, Space, A and Left" title_is "E1 Tavrin" ||
    fail "after Home, Space, A and Left the title is \"$(xdotool getwindowname "$clock")\", expected \"E1 Tavrin\": a key other than an arrow stepped"
xdotool key Right
expect_title "E2 Tavrin"
expect_ini Choice Event 2

step "run 1: presses in the step zone: upper half back, lower half forward"
geometry "$clock"
h=$((WH / 2))
[ "$h" -ge 4 ] || fail "the window is only $WH pixels high"
# Two clicks make a double click only within a pixel of each other: each press below is at
# least two pixels from the one before, so none needs to wait out the double-click time.
xdotool mousemove $((WX + 1)) $((WY + 1)) click 1
expect_title "E1 Tavrin"
xdotool mousemove $((WX + h - 1)) $((WY + h - 2)) click 1
expect_title "E0 Tavrin"
xdotool mousemove $((WX + 1)) $((WY + WH - 1)) click 1
expect_title "E1 Tavrin"
xdotool mousemove $((WX + h - 1)) $((WY + h)) click 1
expect_title "E2 Tavrin"
xdotool mousemove $((WX + h)) $((WY + 1)) click 1
# A double click in the step zone is two presses: two steps, and no minimising. The press
# just before, right of the step zone, must not have stepped: from E2 the two steps give E1.
xdotool mousemove $((WX + 1)) $((WY + WH - 1)) click --repeat 2 --delay 60 1
wait_until 3 "the title \"E1 Tavrin\" after a press right of the step zone and a double click in it" \
    title_is "E1 Tavrin" ||
    fail "a press at x = $h, just right of the step zone, then a double click in the zone's lower half give \"$(xdotool getwindowname "$clock")\", expected \"E1 Tavrin\""
# Fails unless the window is still shown at the saved position.
check_not_moved() {
    geometry "$clock"
    [ "$MAPPED,$WX,$WY" = "1,300,200" ] || fail "presses without movement moved the window to $WX,$WY (mapped: $MAPPED)"
}
check_not_moved

step "run 1: a held press in the step zone keeps stepping once a second until released"
# Steps at the press and at every new second from the second one on: a hold of 3.6 s covers
# three or four new seconds, so 2 or 3 steps follow the press; one more may come before the
# release is handled.
# Counts in changes the changes of the title seen in $1 ms of polling every 50 ms.
changes=0 last=$(xdotool getwindowname "$clock")
watch_title() {
    local now end=$(( $(date +%s%N) + $1 * 1000000 ))
    while [ "$(date +%s%N)" -lt "$end" ]; do
        now=$(xdotool getwindowname "$clock")
        [ "$now" != "$last" ] && { changes=$((changes + 1)); last=$now; }
        sleep 0.05
    done
}
xdotool mousemove $((WX + 1)) $((WY + WH - 1)) mousedown 1
watch_title 3600
xdotool mouseup 1
watch_title 300
[ "$changes" -ge 3 ] && [ "$changes" -le 5 ] ||
    fail "a press held for 3.6 s stepped $changes times, expected 3 to 5"
# A step comes once a second while the press is held: 1.5 s without one shows the release.
held_changes=$changes held_last=$last
watch_title 1500
[ "$changes" -eq "$held_changes" ] || fail "the stepping went on after the release (\"$held_last\", then \"$last\")"
check_not_moved

step "run 1: Noborder checked from the settings file; Close from the right-button menu"
open_menu
read_menu 02-three-events-close-menu
own 5; expect_checked Noborder 02-three-events-close-menu
own 0; expect_unchecked "Always on Top" 02-three-events-close-menu
close_line
choose
expect_exit 10
expect_ini Choice Pos "300, 200"
cp "$run_dir/Tavrin.ini" "$art/run1-Tavrin.ini"

# ================================================================ run 2: a first run

step "run 2: starting in an empty folder"
mkdir "$tmp/run2"
start_program "$tmp/run2" wine-run2.log
wait_for_clock "Y2k  Tavrin" wine-run2.log
shot 03-first-run
[ "$WX,$WY" = "0,0" ] || fail "a first run put the window at $WX,$WY, expected 0,0"
[ "$WW" -gt $((3 * WH)) ] && [ "$WH" -ge 12 ] && [ "$WH" -le 60 ] ||
    fail "the window is ${WW}x$WH, expected one line of text: 12 to 60 high and over three times as wide"
crop 03-first-run clock2 "$WW" "$WH" "$WX" "$WY"
[ "$(count_ring clock2)" -ge "$WW" ] || fail "the window has no frame on a first run (see 03-first-run.png)"
check_face_colours 03-first-run 4
expect_ini Choice Pos "0, 0"
expect_ini Choice Event 0
expect_ini Event0 Name "Y2k | last year of the millenium"

step "run 2: the clock runs"
check_ticking

step "run 2: the right-button menu after start-up"
open_menu
read_menu 04-menu
own 0; expect_unchecked "Always on Top" 04-menu
own 5; expect_unchecked Noborder 04-menu
for i in 0 1 2 3 4 5 6; do own $i; expect_enabled "item $((i + 1)) of the program's seven" 04-menu; done

step "run 2: the Events dialog: Add, a name, a year, OK"
geometry "$clock"
before_w=$WW
own 1; choose
dialog=''
found_dialog() { dialog=$(find_window Events); [ -n "$dialog" ]; }
wait_until 5 "a window titled \"Events\"" found_dialog || fail "no window titled \"Events\" after choosing Events..."
# The dialog is painted when it shows its black texts and has stopped changing.
dialog_painted() {
    window_still "$dialog" events "$@" && [ "$(count_colour events 'rgb(0,0,0)')" -ge 200 ]
}
# Waits for the dialog to be painted and to differ from $tmp/$1.png (the picture before a key).
wait_dialog() {
    rm -f "$tmp/events.png"
    wait_until 5 "the Events dialog to be painted${1:+ anew}" dialog_painted "$@" ||
        fail "the Events dialog did not settle${1:+ after the keys} (see the screenshots)"
    cp "$tmp/events.png" "$tmp/events-${2:-last}.png"
}
wait_dialog
shot 05-events
geometry "$dialog"
DX=$WX DY=$WY DW=$WW DH=$WH
echo "05-events events $DX $DY $DW $DH" >>"$art/windows.txt"
# Keys are handled in order, each after the ones before it: the name editor that Add opens
# has the focus before the typed letters are read.
xdotool key alt+a
xdotool type --delay 40 Launch
wait_dialog events-last typed
shot 06-events-name
xdotool key Return
wait_dialog events-typed named
# Tab order: name list, Add, Edit, Remove, Move Up, Move Down, Month, Day, Year.
xdotool key Tab Tab Tab Tab Tab Tab Tab Tab
# The new event shows 2006; with the year list focused, each Up shows the next year.
xdotool key Up Up Up
wait_dialog events-named
shot 07-events-year
echo "07-events-year events $DX $DY $DW $DH" >>"$art/windows.txt"
xdotool key Return
dialog_gone() { [ -z "$(find_window Events)" ]; }
wait_until 5 "the Events dialog to close" dialog_gone || fail "the Events dialog is still open after Enter (OK)"
expect_title "Launch Tavrin"
expect_ini Event1 Name Launch
expect_ini Choice Event 1
expect_ini Event0 Name "Y2k | last year of the millenium"
for key_value in Month:Jan Day:01 Hour:12 Min:00 Sec:00 AmPm:am; do
    expect_ini Event1 "${key_value%%:*}" "${key_value#*:}"
done
year=$(ini_get "$run_dir/Tavrin.ini" Event1 Year)
[ "$year" = 2009 ] || fail "the added event's Year is \"$year\", expected 2009: the year list showed 2006 and Up was pressed three times with it focused (see 07-events-year.png)"
wider() { geometry "$clock"; [ "$WW" -gt "$before_w" ]; }
wait_until 3 "the clock to widen" wider || fail "the window did not widen for the longer name (still $WW wide)"
wait_clock_ready
shot 08-after-events
check_face_colours 08-after-events 4

step "run 2: Noborder drops the frame"
geometry "$clock"
framed_w=$WW framed_h=$WH
open_menu
read_menu 09-menu
own 5; choose
frameless() { geometry "$clock"; [ "$WW" -lt "$framed_w" ]; }
wait_until 3 "the clock to lose its frame" frameless || fail "the window is still ${WW}x$WH after Noborder"
dw=$((framed_w - WW)) dh=$((framed_h - WH))
[ "$dw" -gt 0 ] && [ "$dw" -eq "$dh" ] && [ $((dw % 2)) -eq 0 ] && [ "$dw" -le 10 ] ||
    fail "Noborder changed the size from ${framed_w}x$framed_h to ${WW}x$WH, expected both less by twice the frame"
[ "$WX,$WY" = "0,0" ] || fail "Noborder moved the window to $WX,$WY"
wait_clock_ready
shot 10-noborder
crop 10-noborder clock3 "$WW" "$WH" "$WX" "$WY"
[ "$(count_ring clock3)" -eq 0 ] || fail "the window still shows a frame after Noborder (see 10-noborder.png)"
check_face_colours 10-noborder 0
expect_ini Choice Noborder 1

step "run 2: Always on Top, then both check marks in the menu"
open_menu
read_menu 11-menu-noborder
own 5; expect_checked Noborder 11-menu-noborder
own 0; expect_unchecked "Always on Top" 11-menu-noborder
choose
open_menu
read_menu 12-menu-topmost
own 0; expect_checked "Always on Top" 12-menu-topmost
own 5; expect_checked Noborder 12-menu-topmost
own 2; expect_unchecked "Font..." 12-menu-topmost
xdotool key Escape
wait_until 3 "the menu to close" popup_closed || fail "Escape did not close the menu"

step "run 2: dragging moves the window by the pointer's movement"
geometry "$clock"
x0=$WX y0=$WY
px=$((WX + WW * 3 / 4)) py=$((WY + WH / 2))
# The pointer moves on once the window has followed it.
moved_by() { geometry "$clock"; [ "$WX,$WY" = "$((x0 + $1)),$((y0 + $2))" ]; }
xdotool mousemove "$px" "$py" mousedown 1
for i in 1 2 3 4 5 6; do
    xdotool mousemove $((px + 25 * i)) $((py + 15 * i))
    wait_until 3 "the window to follow the pointer by $((25 * i)),$((15 * i))" moved_by $((25 * i)) $((15 * i)) ||
        fail "the pointer moved by $((25 * i)),$((15 * i)) while pressed, and the window is at $WX,$WY, expected $((x0 + 25 * i)),$((y0 + 15 * i))"
done
xdotool mouseup 1
wait_until 3 "the window to stay where it was dragged" moved_by 150 90 ||
    fail "after a drag by 150,90 the window is at $WX,$WY, expected $((x0 + 150)),$((y0 + 90))"
dragged_x=$WX dragged_y=$WY dragged_w=$WW dragged_h=$WH
shot 13-dragged
ini_is Choice Pos "0, 0" || fail "the drag wrote Pos=$(ini_get "$run_dir/Tavrin.ini" Choice Pos) at once; the position is saved only at the end"

step "run 2: a double click outside the step zone minimises"
# Far from the drag's press, so that the press cannot pair with the first click.
xdotool mousemove $((WX + WW - 4)) $((WY + WH / 2)) click --repeat 2 --delay 60 1
# Without a window manager Wine keeps a minimised window mapped, as a small bar at the
# screen's bottom, whose inside the program no longer paints; with one it would be unmapped.
minimised() {
    geometry "$clock"
    [ "$MAPPED" = 0 ] && return 0
    [ "$WX,$WY,$WW,$WH" != "$dragged_x,$dragged_y,$dragged_w,$dragged_h" ]
}
wait_until 3 "the clock to be minimised" minimised || fail "the window is still ${WW}x$WH at $WX,$WY after a double click"
wait_still "$clock" minimised || fail "the minimised window did not settle"
shot 14-minimised

step "run 2: restoring from the system menu (Alt+Space, Restore)"
xdotool windowfocus "$clock" 2>/dev/null
xdotool key alt+space
read_menu 15-restore-menu
# The platform sets the states of its own items whenever the menu opens; Restore is the
# first item, and the one highlighted.
xdotool key Return
restored() { geometry "$clock"; [ "$MAPPED,$WX,$WY,$WW,$WH" = "1,$dragged_x,$dragged_y,$dragged_w,$dragged_h" ]; }
wait_until 3 "the clock to be restored" restored || fail "after Restore the window is ${WW}x$WH at $WX,$WY, expected ${dragged_w}x$dragged_h at $dragged_x,$dragged_y"
wait_clock_ready
shot 16-restored
check_face_colours 16-restored 0
check_ticking

step "run 2: Close from the right-button menu saves the position"
open_menu
read_menu 17-close-menu
close_line
choose
expect_exit 10
expect_ini Choice Pos "$dragged_x, $dragged_y"
expect_ini Choice Noborder 1
cp "$run_dir/Tavrin.ini" "$art/run2-Tavrin.ini"

# ================================================================ run 3: names and paths in other scripts

# Starts the program in the folder $1 with the words after $2 as its command-line tail, its
# output in the log $2, in a UTF-8 locale, so that Wine reads the tail and the typed keys as
# Unicode. Wine joins the words with blanks, and quotes a word that holds one; the program
# would take such quotes as part of the name.
start_program_named() {
    run_dir=$1
    local log=$2
    shift 2
    ( cd "$run_dir" && LC_ALL=C.UTF-8 exec "$tavrin_wine" "$exe" "$@" ) >"$art/$log" 2>&1 &
    program_pid=$!
}

# Closes the clock from its right-button menu and waits for its end.
close_clock() {
    open_menu
    read_menu "$1"
    close_line
    choose
    expect_exit 10
}

step "run 3: an ANSI file with \"Café €\" in a folder named \"Жук 東京\", named on the command line"
mkdir -p "$tmp/run3/Жук 東京"
ini3="$tmp/run3/Жук 東京/my.ini"
printf '; notes: Caf\xe9\r\n[Choice]\r\nPos=120, 140\r\nEvent=0\r\n[Event0]\r\nName=Caf\xe9 \x80\r\nMonth=Jan\r\nDay=01\r\nYear=2000\r\nHour=00\r\nMin=00\r\nSec=00\r\nAmPm=24\r\nTZ=(GMT) Greenwich\r\n[Event1]\r\nName=Second\r\nMonth=Jul\r\nDay=04\r\nYear=2010\r\nHour=12\r\nMin=30\r\nSec=00\r\nAmPm=pm\r\nTZ=(GMT) Greenwich\r\n' >"$ini3"
cp "$ini3" "$tmp/ansi-before.ini"
start_program_named "$tmp/run3" wine-run3.log Жук '東京\my.ini'
wait_for_clock "Café € Tavrin" wine-run3.log
shot 18-cafe
xdotool windowfocus "$clock" 2>/dev/null
xdotool key Right
expect_title "Second Tavrin"
close_clock 19-cafe-close-menu
# Only Event changed; Pos was written back as it was; every other byte, Windows-1252 included, is kept.
sed 's/^Event=0\r$/Event=1\r/' "$tmp/ansi-before.ini" >"$tmp/ansi-expected.ini"
cmp -s "$ini3" "$tmp/ansi-expected.ini" || { cp "$ini3" "$art/run3-ansi.ini"; fail "the ANSI file changed beyond Event (see run3-ansi.ini)"; }

step "run 3: names in other scripts typed into the Events dialog; the file becomes UTF-16LE"
start_program_named "$tmp/run3" wine-run3b.log Жук '東京\my.ini'
wait_for_clock "Second Tavrin" wine-run3b.log
# The first characters outside the keymap that xdotool types reach Wine while it is still
# taking in the new key bindings, and some are lost or misread; the clock ignores typed
# characters, so a few go to it first.
xdotool windowfocus "$clock" 2>/dev/null
LC_ALL=C.UTF-8 xdotool type --delay 40 'жжж'
sleep 1
typed='Привет Ωμέγα 東京'
# Opens the Events dialog, presses $1 (Alt+A: a new event; Alt+E: the selected one, whose
# name is first cleared), types the name, and closes the editor and the dialog with Enter.
type_name_in_events_dialog() {
    open_menu
    read_menu 20-menu-run3
    own 1; choose
    wait_until 5 "a window titled \"Events\"" found_dialog || fail "no window titled \"Events\" after choosing Events..."
    wait_dialog
    xdotool key "$1"
    if [ "$1" = alt+e ]; then xdotool key End && xdotool key --delay 10 --repeat 40 BackSpace; fi
    # xdotool drops the first character outside the keymap that it maps: a throwaway one,
    # then BackSpace (on an empty editor if it was dropped).
    LC_ALL=C.UTF-8 xdotool type --delay 40 'ж'
    xdotool key BackSpace
    LC_ALL=C.UTF-8 xdotool type --delay 40 "$typed"
    wait_dialog events-last typed3
    shot 21-events-typed
    xdotool key Return
    wait_dialog events-typed3 named3
    xdotool key Return
    wait_until 5 "the Events dialog to close" dialog_gone || fail "the Events dialog is still open after Enter (OK)"
}
found_dialog() { dialog=$(find_window Events); [ -n "$dialog" ]; }
type_name_in_events_dialog alt+a
# A character that xdotool binds to a spare key for one press is now and then lost while Wine
# takes in the binding, more often on a busy machine; the name is then typed again over the
# one that arrived, at most twice, and each such retry is logged.
for retry in 1 2; do
    wait_until 3 "the title \"$typed Tavrin\"" title_is "$typed Tavrin" && break
    echo "run 3: typed again: the title was \"$(xdotool getwindowname "$clock" 2>/dev/null)\"" | tee -a "$art/retries.txt"
    type_name_in_events_dialog alt+e
done
expect_title "$typed Tavrin"
wait_clock_ready
shot 22-typed-name
close_clock 23-typed-close-menu
[ "$(head -c 2 "$ini3" | od -An -tx1 | tr -d ' ')" = fffe ] || { cp "$ini3" "$art/run3-unicode.ini"; fail "the file does not start with the UTF-16LE mark (see run3-unicode.ini)"; }
iconv -f UTF-16 -t UTF-8 "$ini3" | tr -d '\r' | grep -qx "Name=$typed" || fail "the UTF-16 file does not hold Name=$typed"
iconv -f UTF-16 -t UTF-8 "$ini3" | tr -d '\r' | grep -qx "Name=Café €" || fail "the UTF-16 file lost Name=Café €"
cp "$ini3" "$art/run3-unicode.ini"

step "run 3: a restart shows the typed name from the UTF-16LE file"
start_program_named "$tmp/run3" wine-run3c.log Жук '東京\my.ini'
wait_for_clock "$typed Tavrin" wine-run3c.log
shot 24-restarted
xdotool windowfocus "$clock" 2>/dev/null
xdotool key Left
expect_title "Second Tavrin"
close_clock 25-restarted-close-menu
iconv -f UTF-16 -t UTF-8 "$ini3" | tr -d '\r' | grep -qx "Event=1" || fail "the saved event is not 1 after the restart"

# ================================================================ run 4: files named by Windows, the menu keys

# A path of this machine as Windows programs see it: Wine's drive Z: is the root.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# L = the line of the platform's item $1 (0 Restore, 1 Move, 2 Minimize): the first group.
platform() { L=$1; }
expect_grayed() { [ "$(text_ink)" -eq 0 ] || fail "$1 is enabled in the menu, expected grayed (see $2.png)"; }

# The menu that a key opened is at the clock: its top-left corner at the face's lower-left end.
expect_menu_at_clock() {
    geometry "$clock"
    [ "$MX" -ge "$WX" ] && [ "$MX" -le $((WX + 8)) ] && [ "$MY" -ge $((WY + WH / 2)) ] && [ "$MY" -le $((WY + WH)) ] ||
        fail "the menu of $1 is at $MX,$MY, not below the clock's left end at $WX,$WY (${WW}x$WH; see $2.png)"
}

step "run 4: a settings file in a folder with a blank, named by a full path from another folder"
mkdir -p "$tmp/run4/My Events" "$tmp/run4/elsewhere" "$tmp/run4/long"
ini4="$tmp/run4/My Events/work.ini"
printf '[Choice]\r\nPos=150, 120\r\nEvent=0\r\n[Event0]\r\nName=Work\r\nMonth=Jan\r\nDay=01\r\nYear=2000\r\nHour=00\r\nMin=00\r\nSec=00\r\nAmPm=24\r\nTZ=(GMT) Greenwich\r\n[Event1]\r\nName=Home\r\nMonth=Jul\r\nDay=04\r\nYear=2010\r\nHour=12\r\nMin=30\r\nSec=00\r\nAmPm=pm\r\nTZ=(GMT) Greenwich\r\n' >"$ini4"
# One word holding a blank: Wine quotes it in the command line, as a shortcut or a drop does.
start_program_named "$tmp/run4/elsewhere" wine-run4.log "$(windows_path "$ini4")"
wait_for_clock "Work Tavrin" wine-run4.log
shot 26-quoted-path
xdotool windowfocus "$clock" 2>/dev/null
xdotool key Right
expect_title "Home Tavrin"
wait_until 3 "Event=1 in the named file" eval '[ "$(ini_get "$ini4" Choice Event)" = 1 ]' ||
    fail "the named file's Event is \"$(ini_get "$ini4" Choice Event)\", expected 1"

step "run 4: the menu key opens the menu at the clock, with Minimize enabled"
xdotool key Menu
read_menu 27-menu-key
expect_menu_at_clock "the menu key" 27-menu-key
platform 0; expect_grayed Restore 27-menu-key
platform 1; expect_enabled Move 27-menu-key
platform 2; expect_enabled Minimize 27-menu-key
xdotool key Escape
wait_until 3 "the menu to close" popup_closed || fail "the menu stayed open after Escape"

step "run 4: Shift+F10 opens the same menu; Minimize chosen there minimises the clock"
xdotool windowfocus "$clock" 2>/dev/null
xdotool key shift+F10
read_menu 28-shift-f10
expect_menu_at_clock "Shift+F10" 28-shift-f10
platform 2; expect_enabled Minimize 28-shift-f10
geometry "$clock"
shown4="$WX,$WY,$WW,$WH"
choose
minimised4() { geometry "$clock"; [ "$MAPPED" = 0 ] || [ "$WX,$WY,$WW,$WH" != "$shown4" ]; }
wait_until 3 "the clock to be minimised" minimised4 || fail "the window is still ${WW}x$WH at $WX,$WY after Minimize"
shot 29-minimised-from-menu
xdotool windowfocus "$clock" 2>/dev/null
xdotool key alt+space
read_menu 30-minimised-menu
platform 2; expect_grayed Minimize 30-minimised-menu
# Restore, the first item, is the one highlighted; Enter chooses it.
xdotool key Return
restored4() { geometry "$clock"; [ "$MAPPED,$WX,$WY,$WW,$WH" = "1,$shown4" ]; }
wait_until 3 "the clock to be restored" restored4 || fail "after Restore the window is ${WW}x$WH at $WX,$WY, expected $shown4"
wait_clock_ready
close_clock 31-quoted-close-menu
[ "$(ini_get "$ini4" Choice Pos)" = "150, 120" ] || fail "the named file's Pos is \"$(ini_get "$ini4" Choice Pos)\", expected 150, 120"
[ -z "$(ls -A "$tmp/run4/elsewhere")" ] || fail "the folder the clock started in holds $(ls -A "$tmp/run4/elsewhere")"

step "run 4: a full path without quotes, from another folder"
start_program_named "$tmp/run4/elsewhere" wine-run4b.log "$(windows_path "$tmp/run4/long")\\..\\data.ini"
wait_for_clock "Y2k  Tavrin" wine-run4b.log
close_clock 32-absolute-close-menu
tr -d '\r' <"$tmp/run4/data.ini" | grep -q '^Name=.*Y2k' || fail "the default event is not in run4/data.ini"
[ -z "$(ls -A "$tmp/run4/elsewhere")" ] || fail "the folder the clock started in holds $(ls -A "$tmp/run4/elsewhere")"

step "run 4: a name past the path limit is warned about, and nothing is created"
start_program_named "$tmp/run4/long" wine-run4c.log "$(printf 'n%.0s' $(seq 300)).ini"
found_box() { box=$(find_window Tavrin); [ -n "$box" ]; }
wait_until 30 "the start's warning titled \"Tavrin\"" found_box || fail "no warning box within 30 s (see wine-run4c.log)"
import -window root "$art/33-long-path-warning.png"
xdotool windowfocus "$box" 2>/dev/null
xdotool key Return
wait_for_clock "Y2k  Tavrin" wine-run4c.log
xdotool windowfocus "$clock" 2>/dev/null
xdotool key Right
close_clock 34-long-close-menu
[ -z "$(ls -A "$tmp/run4/long")" ] || fail "the folder of the long name holds $(ls -A "$tmp/run4/long")"

step "run 4: tavrin-cli.exe with a Cyrillic and CJK path and a Cyrillic --format"
[ -f "$cli" ] || fail "no tavrin-cli.exe at $cli"
mkdir -p "$tmp/run4/Жук 東京"
printf '[Event0]\r\nName=Жук 東京\r\nMonth=Jan\r\nDay=01\r\nYear=2000\r\nHour=00\r\nMin=00\r\nSec=00\r\nAmPm=24\r\nTZ=(GMT) Greenwich\r\n' \
    >"$tmp/run4/Жук 東京/список.ini"
# Runs tavrin-cli.exe in run4 with these arguments; its output, without CRs, in $tmp/cli.out.
run_cli() {
    ( cd "$tmp/run4" && LC_ALL=C.UTF-8 exec "$tavrin_wine" "$cli" "$@" ) >"$tmp/cli.raw" 2>>"$art/wine-cli.log" ||
        fail "tavrin-cli.exe $* ended with exit code $? (see wine-cli.log)"
    tr -d '\r' <"$tmp/cli.raw" >"$tmp/cli.out"
}
run_cli 'Жук 東京\список.ini' --list
[ "$(cat "$tmp/cli.out")" = "$(printf '0\t946684800\tЖук 東京')" ] || fail "--list printed \"$(cat "$tmp/cli.out")\""
run_cli --settings 'Жук 東京\список.ini' --at 946976706 --format 'Осталось {days} дн. {name}'
[ "$(cat "$tmp/cli.out")" = "Осталось 3 дн. Жук 東京" ] || fail "--format printed \"$(cat "$tmp/cli.out")\""

# ================================================================ run 5: a full list of 50 events

step "run 5: a file of 50 events, the 50th selected: Enter in the Events dialog keeps all 50"
mkdir "$tmp/run5"
{
    printf '[Choice]\r\nPos=100, 100\r\nEvent=49\r\n'
    for i in $(seq 0 49); do
        printf '[Event%d]\r\nName=E%d\r\nMonth=Mar\r\nDay=%02d\r\nYear=%d\r\nHour=10\r\nMin=20\r\nSec=30\r\nAmPm=24\r\nTZ=(GMT) Greenwich\r\n' \
            "$i" "$i" $((i % 28 + 1)) $((1980 + i))
    done
} >"$tmp/run5/Tavrin.ini"
cp "$tmp/run5/Tavrin.ini" "$tmp/full-before.ini"
start_program "$tmp/run5" wine-run5.log
wait_for_clock "E49 Tavrin" wine-run5.log
open_menu
read_menu 35-menu-full
own 1; choose
wait_until 5 "a window titled \"Events\"" found_dialog || fail "no window titled \"Events\" after choosing Events..."
wait_dialog
shot 36-events-full
xdotool key Return
wait_until 5 "the Events dialog to close" dialog_gone || fail "the Events dialog is still open after Enter (OK)"
expect_title "E49 Tavrin"
cmp -s "$tmp/run5/Tavrin.ini" "$tmp/full-before.ini" ||
    { cp "$tmp/run5/Tavrin.ini" "$art/run5-full.ini"; fail "OK on an unchanged list of 50 changed the file (see run5-full.ini)"; }
close_clock 37-full-close-menu
expect_ini Event49 Name E49
expect_ini Choice Event 49

step "passed: $((SECONDS - started)) s"
