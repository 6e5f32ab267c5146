#!/usr/bin/env bash
# Starts the real program on a virtual X display, waits for its window, then kills the X server
# under it: the program must end within two seconds and leave its instance lock free, so that
# the game can be started again.
# Usage: xvfb_display_loss.sh PROGRAM [GAME_FOLDER]
set -euo pipefail
program=$1
folder=${2:-}
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null || ! command -v flock >/dev/null; then
    echo "Xvfb, xdotool or flock missing; skipping"
    exit 77
fi
work=$(mktemp -d)
server=""
pid=""
cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
    [ -n "$server" ] && kill -9 "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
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

lose_display() {
    # The server picks a free display number itself and writes it to the given descriptor, so that
    # parallel test runs never race for one.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    server=$!
    for _ in $(seq 1 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    if [ ! -s "$work/display" ]; then
        echo "the virtual display did not start"; cat "$work/xvfb.log"; exit 1
    fi
    export DISPLAY=":$(head -n 1 "$work/display")"

    SDL_AUDIODRIVER=dummy "$program" >"$work/out.log" 2>&1 &
    pid=$!
    shown=""
    for _ in $(seq 1 300); do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "program ended before showing its window"; cat "$work/out.log"; exit 1
        fi
        if xdotool search --onlyvisible --name "Glimvale" >/dev/null 2>&1; then
            shown=1
            break
        fi
        sleep 0.1
    done
    [ -n "$shown" ] || { echo "no window shown"; cat "$work/out.log"; exit 1; }
    local locks
    locks=("$XDG_RUNTIME_DIR"/velmora/*.lock)
    [ -e "${locks[0]}" ] || { echo "the program holds no instance lock"; exit 1; }
    sleep 1  # let it run its frames for a moment

    start=$(date +%s%N)
    kill "$server"
    wait "$server" 2>/dev/null || true
    server=""
    while kill -0 "$pid" 2>/dev/null; do
        elapsed_ms=$((($(date +%s%N) - start) / 1000000))
        if [ "$elapsed_ms" -gt 2000 ]; then
            echo "the program still runs 2 s after its display went away"; cat "$work/out.log"; exit 1
        fi
        sleep 0.05
    done
    wait "$pid" 2>/dev/null || true
    pid=""
    echo "ended $((($(date +%s%N) - start) / 1000000)) ms after the display went away"
    for lock in "${locks[@]}"; do
        flock -n "$lock" true || { echo "$lock is still held"; exit 1; }
    done
}

# How Xlib's exit path goes wrong depends on timing, so the loss is tried a few times.
for _ in 1 2 3; do
    rm -f "$work/display"
    lose_display
done
cat "$work/out.log"
echo "display loss ok"
