#!/usr/bin/env bash
# Plays the real program on a virtual X display from its title menu, as a player who has seen
# the first intro already (the game then lets a click skip it): FLOW is one of
#   settings  the settings change the message speed, the close box quits ("yes") and the new
#             speed is in "sys/option.dat";
#   saveload  "new game" plays the demo to its first choice, the save key takes slot 2, the title
#             key returns to the title, the title's load button loads slot 2, and the screen
#             shows the same text and pictures as before the save;
#   extras    the CG gallery, the scene replay and the music mode open from the menu and the
#             right button brings the menu back each time.
# Usage: xvfb_title_flows.sh FLOW PROGRAM GAME_FOLDER CLOSE_TOOL GLOBALS_TOOL
# VELMORA_SCREENSHOTS names a folder that keeps the screenshots taken.
set -euo pipefail
flow=$1
program=$2
folder=$3
close_tool=$4
globals_tool=$5
for tool in xvfb-run xdotool import convert compare python3; do
    command -v "$tool" >/dev/null || { echo "$tool missing; skipping"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/game_folder_copy.sh"
copy_game_folder "$folder" "$work/game"
cd "$work/game"
export VELMORA_REGISTRY="$PWD/velmora-registry.ini"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# The player of earlier runs: the first intro seen, and for the extras the story far enough on
# to have opened the gallery, the replay and the music mode.
case "$flow" in
    extras) "$globals_tool" . g_first=1 g_gallery=1 g_memory=1 g_music=1 ;;
    settings | saveload) "$globals_tool" . g_first=1 ;;
    *) echo "unknown flow $flow"; exit 2 ;;
esac

# The inner script runs from the scratch folder: it finds the shared helpers by this path.
export XVFB_SCREEN="$(cd "$(dirname "$0")" && pwd)/xvfb_screen.sh"
cat >"$work/inner.sh" <<'INNER'
set -u
flow=$1
program=$2
work=$3
close_tool=$4
touch "$work/started"
# Keeps the file $1 in VELMORA_SCREENSHOTS (as $2 when given).
keep() {
    [ -n "${VELMORA_SCREENSHOTS:-}" ] || return 0
    mkdir -p "$VELMORA_SCREENSHOTS"
    cp "$1" "$VELMORA_SCREENSHOTS/${2:-$(basename "$1")}"
}
keep_as() { keep "$work/now.png" "$1"; }
fail() {
    echo "$1 (after $SECONDS s)"
    [ -f "$work/now.png" ] && keep "$work/now.png" failed.png
    cat "$work/out.log"
    [ -f GameErrorLog.txt ] && cat GameErrorLog.txt
    kill "$pid" 2>/dev/null
    exit 1
}

. "$XVFB_SCREEN"
right_click() { click "$1" "$2" 3; }

SDL_AUDIODRIVER=dummy "$program" >"$work/out.log" 2>&1 &
pid=$!
win=""
for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || fail "program ended before showing its window"
    win=$(xdotool search --onlyvisible --name "Glimvale" 2>/dev/null | tail -n 1 || true)
    [ -n "$win" ] && break
    sleep 0.1
done
[ -n "$win" ] || fail "no window shown"

# The menu's buttons (the demo's "system4" layout): 240 x 44 at x 392, one each 50 lines from
# y 300. The quit button's plate is (40, 60, 140), its hover plate (200, 150, 40).
button_y() { echo $((300 + 50 * ($1 - 1) + 22)); }
menu_shown() {
    local c
    c=$(pixel 402 722) || return 1
    looks "$c" 40 60 140 || looks "$c" 200 150 40
}
# The intro of a player who saw it once stops at a click: clicks until the menu is built.
skip_intro() {
    click 20 20
    menu_shown
}
# The yes/no panel (376..647 x 297..424) has a light rim of (220, 214, 180); "yes" is its left
# button, "no" its right one.
dialog_shown() {
    local c
    c=$(pixel 378 360) || return 1
    looks "$c" 220 214 180
}
answer_yes() {
    wait_for 50 dialog_shown || fail "no question was asked"
    sleep 0.3
    click 444 392
}
wait_for 300 skip_intro || fail "the title menu did not appear"
echo "title menu shown ($SECONDS s)"

quit_by_the_close_box() {
    "$close_tool" "$win"
    answer_yes
    for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "yes did not end the program"
    wait "$pid"
    local status=$?
    [ "$status" = 0 ] || fail "the program ended with status $status"
}

# The settings screen's message speed row: ten boxes of 24 at x 214 + 29 k, y 401; a box is
# filled (light) up to the speed and empty (dark) after it.
speed_box_x() { echo $((214 + 29 * ($1 - 1) + 12)); }
speed_box_filled() {
    local r
    r=$(pixel_of_shot "$(speed_box_x "$1")" 413 | cut -d, -f1)
    [ "$r" -gt 190 ]
}
speed_box_empty() {
    local r
    r=$(pixel_of_shot "$(speed_box_x "$1")" 413 | cut -d, -f1)
    [ "$r" -lt 60 ]
}
speed_shown() { shot && speed_box_filled "$1" && speed_box_empty $(($1 + 1)); }
stored_speed() {
    python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
ints, strings = struct.unpack_from("<ii", data, 0)
# The option block follows the variable records; the message speed is its 19th field.
print(struct.unpack_from("<i", data, 8 + ints * 48 + strings * 292 + 72)[0])
PY
}

flow_settings() {
    [ "$(stored_speed sys/option.dat)" = 8 ] || fail "the test's settings file does not start at speed 8"
    click 512 "$(button_y 4)"
    wait_for 50 speed_shown 8 || fail "the settings did not show the message speed 8"
    keep_as settings.png
    click "$(speed_box_x 3)" 413
    wait_for 30 speed_shown 3 || fail "the third box did not set the speed 3"
    echo "the settings show the speed 3 ($SECONDS s)"
    right_click 512 600
    wait_for 50 menu_shown || fail "the right button did not bring the menu back"
    quit_by_the_close_box
    local stored
    stored=$(stored_speed sys/option.dat)
    [ "$stored" = 3 ] || fail "option.dat holds the message speed $stored"
    echo "option.dat holds the message speed 3 ($SECONDS s)"
}

# Each extras screen by the colour of its own background at (1010, 300), right of its list.
extras_screen_shown() {
    local c
    c=$(pixel 1010 300) || return 1
    looks "$c" "$@"
}

flow_extras() {
    local name button colour
    for entry in "gallery:6:14 21 52" "replay:7:58 21 21" "music:8:15 44 54"; do
        IFS=: read -r name button colour <<<"$entry"
        click 512 "$(button_y "$button")"
        # shellcheck disable=SC2086
        wait_for 50 extras_screen_shown $colour || fail "the $name button did not open its screen"
        keep_as "$name.png"
        right_click 900 740
        wait_for 50 menu_shown || fail "the right button did not close the $name screen"
        echo "$name opened and closed ($SECONDS s)"
    done
    quit_by_the_close_box
}

# The screenshot $1 with what moves by itself painted over into $2: MASKS (set by the flow)
# lists rectangles "x0,y0 x1,y1" that change between two frames of the same moment.
masked() {
    local args=() rect
    for rect in "${MASKS[@]}"; do
        args+=(-draw "rectangle $rect")
    done
    convert "$1" -fill black "${args[@]}" "$2"
}
# The screen shows the moment kept in $1 (masked) again.
shows_again() {
    shot || return 1
    masked "$work/now.png" "$work/now-masked.png"
    [ "$(compare -metric AE "$1" "$work/now-masked.png" null: 2>&1)" = 0 ]
}
# The scene's moment has settled: two masked screenshots 0.3 s apart are the same.
scene_settled() {
    shot || return 1
    masked "$work/now.png" "$work/moment.png"
    sleep 0.3
    shows_again "$work/moment.png"
}
# The save screen's (blue) and the load screen's (purple) background at (20, 740), where the
# scene shows its floor.
screen_background_is() {
    local c
    c=$(pixel 20 740) || return 1
    looks "$c" "$@"
}
save_screen_shown() { screen_background_is 14 18 39; }
load_screen_shown() { screen_background_is 31 16 43; }
save_written() { [ -s save/save2.sav ]; }

flow_saveload() {
    # What moves by itself: the character's eyes blink, and at a key wait the page-advance icon
    # turns at the right of the line.
    MASKS=("476,268 548,302" "984,700 1023,750")
    click 512 "$(button_y 1)"
    first_line_shown() { ! menu_shown && [ "$(white_pixels 40 600 500 60)" -gt 150 ]; }
    wait_for 150 first_line_shown || fail "no story text appeared"
    # A save at a key wait goes on past the wait once loaded; a save at the open choice list
    # comes back to the list, which holds the story. Two clicks, each on a settled screen,
    # bring the list after the third line.
    # The pointer rests away from the choices while the moment is taken.
    move 512 700
    wait_for 50 scene_settled || fail "the first line did not settle"
    click 512 700
    third_line_shown() { [ "$(white_pixels 40 710 300 30)" -gt 150 ]; }
    wait_for 50 third_line_shown || fail "the first click did not bring the next lines"
    wait_for 50 scene_settled || fail "the third line did not settle"
    cp "$work/moment.png" "$work/at-third-line.png"
    click 512 700
    # The choices wait without the icon: from here only the eyes are masked, and the speaker's
    # name, which the loaded play draws a shade heavier (its glyphs' edges differ).
    MASKS=("476,268 548,302" "90,558 350,588")
    choices_shown() { scene_settled && ! shows_again "$work/at-third-line.png"; }
    wait_for 50 choices_shown || fail "the choice list did not appear"
    cp "$work/moment.png" "$work/saved-moment.png"
    keep_as saved.png
    echo "the story's first choice is shown ($SECONDS s)"

    # The story shows no bar: the keys of the demo's "system2" table open the save screen (F2)
    # and return to the title (F11). Slot 2 is picked and then taken.
    xdotool key F2
    wait_for 50 save_screen_shown || fail "F2 did not open the save screen"
    click 510 156
    sleep 0.3
    click 510 156
    wait_for 50 save_written || fail "slot 2 was not saved"
    echo "saved in slot 2 ($SECONDS s)"
    click 952 724
    move 512 700
    wait_for 50 shows_again "$work/saved-moment.png" || fail "the scene did not come back after the save"

    # The return to the title asks first.
    xdotool key F11
    answer_yes
    wait_for 100 menu_shown || fail "the title menu did not come back"
    echo "back at the title ($SECONDS s)"

    click 512 "$(button_y 2)"
    wait_for 50 load_screen_shown || fail "the title's load button did not open the load screen"
    click 510 156
    sleep 0.3
    click 510 156
    answer_yes
    move 512 700
    wait_for 100 shows_again "$work/saved-moment.png" ||
        { keep "$work/saved-moment.png"; keep "$work/now-masked.png"; fail "the loaded play does not show the saved moment"; }
    echo "the loaded play shows the saved text and pictures ($SECONDS s)"
    quit_by_the_close_box
}

"flow_$flow"
INNER
printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp"
for attempt in 1 2 3; do
    display=$((200 + RANDOM % 300))
    xvfb-run -n "$display" -s "-screen 0 1600x1000x24 -noreset" \
        bash "$work/inner.sh" "$flow" "$program" "$work" "$close_tool" && exit 0
    status=$?
    [ -f "$work/started" ] && exit "$status"
    echo "virtual display $display did not start (attempt $attempt)"
done
exit 1
