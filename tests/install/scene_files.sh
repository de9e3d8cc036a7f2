# Sourced by the install tests.
# scene_files <windows directory>: every file the installed scene names, one
# a line and relative to that directory: the two pool files its data file
# lists, then each image of its texture pool.
scene_files() {
    scene_data="$1/###morva!_data###/caustics.kvd"
    cat "$scene_data"
    tail -n +2 "$1/$(head -n 1 "$scene_data")" | while IFS=', ' read -r image flags; do
        echo "$image"
    done
}
