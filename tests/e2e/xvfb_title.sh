#!/usr/bin/env bash
# Plays the real program on a virtual X display as a player does: the intro runs to the title
# menu (a screenshot is taken of it), the close box asks the quit question through the game's
# dialog and "no" keeps playing, "new game" starts the story and its first line appears, and
# "yes" to the quit question ends the program with status 0 and its settings written.
# Usage: xvfb_title.sh PROGRAM GAME_FOLDER CLOSE_TOOL
# VELMORA_SCREENSHOT names where the menu's screenshot is kept.
set -euo pipefail
program=$1
folder=$2
close_tool=$3
for tool in xvfb-run xdotool import convert; do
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

# The inner script runs from the scratch folder: it finds the shared helpers by this path.
export XVFB_SCREEN="$(cd "$(dirname "$0")" && pwd)/xvfb_screen.sh"
cat >"$work/inner.sh" <<'INNER'
set -u
program=$1
work=$2
close_tool=$3
touch "$work/started"
fail() { echo "$1"; cat "$work/out.log"; kill "$pid" 2>/dev/null; exit 1; }

. "$XVFB_SCREEN"
CLICK_SETTLE=0.2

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

# The menu's last button (the demo's layout puts it at 392,700) shows its plate once the
# intro has run its first, unskippable time and the menu is built: about half a minute.
# Its normal plate is (40, 60, 140), its hover plate (200, 150, 40); a display may round them.
menu_shown() {
    local c
    c=$(pixel 402 722) || return 1
    looks "$c" 40 60 140 || looks "$c" 200 150 40
}
wait_for 900 menu_shown || fail "the title menu did not appear"
cp "$work/now.png" "$work/menu.png"
[ -n "${VELMORA_SCREENSHOT:-}" ] && cp "$work/menu.png" "$VELMORA_SCREENSHOT"
echo "title menu shown"

# The close box asks; "no" (the right button of the dialog's panel) keeps the game.
"$close_tool" "$win"
# The dialog's panel (376..647 x 297..424) has a light rim of (220, 214, 180).
dialog_shown() {
    local c
    c=$(pixel 378 360) || return 1
    looks "$c" 220 214 180
}
wait_for 50 dialog_shown || fail "the close box asked no question"
sleep 0.5
click 580 392
sleep 2
kill -0 "$pid" 2>/dev/null || fail "no ended the program"
wait_for 30 menu_shown || fail "no did not go back to the menu"
echo "no keeps playing"

# New game: the story's first line is written in the message window at the bottom, once the
# menu is gone.
click 512 322
text_shown() { ! menu_shown && [ "$(white_pixels 40 600 500 60)" -gt 150 ]; }
wait_for 150 text_shown || { cp "$work/now.png" "$work/story.png"; fail "no story text appeared"; }
echo "story text shown"

"$close_tool" "$win"
wait_for 50 dialog_shown || fail "the close box asked no question during the play"
sleep 0.5
click 444 392
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "yes did not end the program"
wait "$pid"
status=$?
[ "$status" = 0 ] || fail "the program ended with status $status"
[ -s sys/option.dat ] || fail "the settings were not written"
echo "yes ends the program with its settings written"
INNER
printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp"
for attempt in 1 2 3; do
    display=$((200 + RANDOM % 300))
    xvfb-run -n "$display" -s "-screen 0 1600x1000x24 -noreset" \
        bash "$work/inner.sh" "$program" "$work" "$close_tool" && exit 0
    status=$?
    [ -f "$work/started" ] && exit "$status"
    echo "virtual display $display did not start (attempt $attempt)"
done
exit 1
