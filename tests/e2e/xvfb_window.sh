#!/usr/bin/env bash
# Starts the real program on a virtual X display, waits for its window and checks its title,
# its 1024x768 client area, its icon and that it appeared once (no window shown and then
# replaced); then ends it.
# Usage: xvfb_window.sh PROGRAM [GAME_FOLDER]
set -euo pipefail
program=$1
folder=${2:-}
if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null || ! command -v xev >/dev/null; then
    echo "xvfb-run, xdotool or xev missing; skipping"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -n "$folder" ] && [ -d "$folder" ]; then
    . "$(dirname "$0")/game_folder_copy.sh"
    copy_game_folder "$folder" "$work/game"
    cd "$work/game"
    [ -f velmora-registry.ini ] && export VELMORA_REGISTRY="$PWD/velmora-registry.ini"
else
    cd "$work"
fi
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

cat >"$work/inner.sh" <<'INNER'
set -u
program=$1
work=$2
touch "$work/started"
# Every top-level window made, resized, shown or destroyed on the display.
xev -root -event substructure >"$work/xev.log" 2>&1 &
watcher=$!
sleep 0.3
SDL_AUDIODRIVER=dummy "$program" >"$work/out.log" 2>&1 &
pid=$!
title="ヴェルモラ　～Glimvale～"
# The legacy WM_NAME holds raw bytes: search by the ASCII part and compare the UTF-8 name.
ok=""
name=""
geometry=""
for _ in $(seq 1 300); do
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "program ended before showing its window"; cat "$work/out.log"; exit 1
    fi
    win=$(xdotool search --onlyvisible --name "Glimvale" 2>/dev/null | tail -n 1 || true)
    if [ -n "$win" ]; then
        name=$(xprop -id "$win" _NET_WM_NAME 2>/dev/null || true)
        geometry=$(xdotool getwindowgeometry "$win" 2>/dev/null || true)
        case "$name" in
            *"\"$title\""*)
                echo "$geometry" | grep -q "Geometry: 1024x768" && ok=1 ;;
        esac
        [ -n "$ok" ] && break
    fi
    sleep 0.1
done
echo "$name"
echo "$geometry"
if [ -z "$ok" ]; then
    echo "no shown 1024x768 window titled $title"; cat "$work/out.log"; kill "$pid"; exit 1
fi
sleep 1
if command -v import >/dev/null; then
    import -window "$win" "$work/shot.png" 2>/dev/null || true
    [ -n "${VELMORA_SCREENSHOT:-}" ] && cp "$work/shot.png" "$VELMORA_SCREENSHOT" 2>/dev/null || true
fi
kill -0 "$pid" || { echo "program died"; cat "$work/out.log"; exit 1; }
# The game folder carries the program's icon, which the window shows.
if [ -f icon103.png ] && ! xprop -id "$win" _NET_WM_ICON 2>/dev/null | grep -q "64 x 64"; then
    echo "the window has no 64x64 icon"; xprop -id "$win" _NET_WM_ICON; kill "$pid"; exit 1
fi
kill "$watcher"
wait "$watcher" 2>/dev/null || true
shown=$(grep -c "^MapNotify" "$work/xev.log" || true)
if [ "$shown" != 1 ]; then
    echo "the program showed $shown windows, not one"; cat "$work/xev.log"; kill "$pid"; exit 1
fi
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "window ok"
INNER
# -noreset: Xvfb would otherwise restart when its last client leaves, racing our connection.
printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp"
# Several virtual displays may start at once in a parallel test run; a display number taken
# by another run makes Xvfb fail to start, so try a few numbers of our own range.
for attempt in 1 2 3; do
    display=$((200 + RANDOM % 300))
    xvfb-run -n "$display" -s "-screen 0 1600x1000x24 -noreset" \
        bash "$work/inner.sh" "$program" "$work" && exit 0
    status=$?
    [ -f "$work/started" ] && exit "$status"
    echo "virtual display $display did not start (attempt $attempt)"
done
exit 1
