# Screen reading and pointer helpers for the tests that drive the real program under Xvfb.
# Sourced; the caller sets $win (the program's window), $work (its scratch folder) and $pid (the
# program), and defines fail.

shot() { import -window "$win" "$work/now.png" 2>/dev/null; }
# The colour of the pixel at (x, y) of the last screenshot, as "r,g,b".
pixel_of_shot() {
    convert "$work/now.png" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:
}
pixel() { shot && pixel_of_shot "$1" "$2"; }
# The number of near-white pixels in the rectangle w x h at (x, y) of a fresh screenshot.
white_pixels() {
    shot || return 1
    convert "$work/now.png" -crop "$3x$4+$1+$2" +repage -fx "r>0.9&&g>0.9&&b>0.9" -format "%[fx:int(mean*w*h)]" info:
}
# Waits up to $1 tenths of a second for the command that follows to succeed.
wait_for() {
    local tenths=$1
    shift
    for _ in $(seq 1 "$tenths"); do
        kill -0 "$pid" 2>/dev/null || fail "the program ended early"
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
move() { xdotool mousemove --window "$win" "$1" "$2"; }
# Clicks button $3 (1 when none) at (x, y), the pointer first left a moment in place.
click() {
    move "$1" "$2"
    sleep "${CLICK_SETTLE:-0.1}"
    xdotool click "${3:-1}"
}
# Colour components within 3 of the expected ones: a display may round them.
near() { [ $(($1 - $2)) -le 3 ] && [ $(($2 - $1)) -le 3 ]; }
looks() {
    local r g b
    IFS=, read -r r g b <<<"$1"
    near "$r" "$2" && near "$g" "$3" && near "$b" "$4"
}
