# Sourced by the tests that run the real program: copies the built game folder FROM into TO
# without the player's files (read flags, settings, saves, logs of earlier runs) and points a
# settings store of its own at the copy, so a run sees a new player and changes nothing of FROM.
copy_game_folder() {
    local from to name
    from=$(cd "$1" && pwd)
    to=$2
    mkdir -p "$to"
    for entry in "$from"/*; do
        name=$(basename "$entry")
        case "$name" in
            sys | save | GameErrorLog.txt | errorlog.txt | CMakeFiles | *.cmake | CTestTestfile.cmake) ;;
            *) cp -r "$entry" "$to/" ;;
        esac
    done
    if [ -f "$from/velmora-registry.ini" ]; then
        sed "s|$from/|$to/|g" "$from/velmora-registry.ini" >"$to/velmora-registry.ini"
    fi
}
