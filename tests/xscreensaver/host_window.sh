# Sourced by the module's shell tests, which define fail().
# open_host_window <folder> <host_test_window> <width> <height> [input-only]:
# opens a window the way a host does and waits (ten seconds at most) for the
# id the program prints into <folder>/host.id; sets HOST_PID and HOST_ID.
open_host_window() {
    host_folder=$1
    host_program=$2
    shift 2
    "$host_program" "$@" >"$host_folder/host.id" &
    HOST_PID=$!
    i=0
    while [ ! -s "$host_folder/host.id" ]; do
        i=$((i + 1)); [ $i -gt 100 ] && fail "the host window did not open"
        sleep 0.1
    done
    HOST_ID=$(cat "$host_folder/host.id")
}
