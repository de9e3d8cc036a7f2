#!/bin/sh
# The layer check itself, on small trees: a sound one passes, an include
# from a higher layer, another folder's internal header, an X11 header
# outside platform/x11/, a Windows header outside platform/win32/ and a
# Wayland or EGL header outside wayland/ each fail.
#   check_layers_selftest.sh <check_layers.sh>
set -u
CHECK=$1
WORK=$(mktemp -d "${TMPDIR:-/tmp}/morva-layers.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A tree with every folder and one file per folder that includes only what
# it may.
soundTree() {
    rm -rf "$WORK/tree"
    for folder in core platform platform/x11 platform/win32 wayland gl texture shader resources camera \
                  metaball shell hosts/x11 hosts/wayland hosts/morva hosts/xscreensaver hosts/preview \
                  hosts/windows idle; do
        mkdir -p "$WORK/tree/$folder"
    done
    printf '#include "core/vector3.h"\n' >"$WORK/tree/gl/render_device.h"
    printf '#include "gl/render_device.h"\n#include "texture/texture.h"\n' >"$WORK/tree/shader/shader.cpp"
    printf '#include <X11/Xlib.h>\n#include "platform/x11/x_display_internal.h"\n' >"$WORK/tree/platform/x11/window.cpp"
    printf '#include <windows.h>\n#include "platform/window.h"\n' >"$WORK/tree/platform/win32/window.cpp"
    printf '#include "shell/frame.h"\n#include "platform/host_window.h"\n' >"$WORK/tree/hosts/xscreensaver/module.cpp"
    printf '#include "hosts/morva/saver_main.h"\n' >"$WORK/tree/hosts/windows/main.cpp"
    printf '#include "core/exit_code.h"\n#include "idle/gnome_idle.h"\n' >"$WORK/tree/idle/main.cpp"
    printf '#include <EGL/egl.h>\n#include <wayland-client.h>\n#include "platform/system.h"\n' \
        >"$WORK/tree/wayland/session.cpp"
    printf '#include "wayland/wayland_session.h"\n#include "shell/frame.h"\n' >"$WORK/tree/hosts/wayland/wayland_saver.cpp"
    printf '#include "hosts/x11/x11_saver.h"\n#include "hosts/wayland/wayland_saver.h"\n' \
        >"$WORK/tree/hosts/morva/saver_main.cpp"
}

soundTree
sh "$CHECK" "$WORK/tree" >/dev/null 2>&1 || fail "a sound tree was refused"

soundTree
printf '#include "texture/texture.h"\n#include "shader/shader.h"\n' >"$WORK/tree/texture/texture_pool.cpp"
sh "$CHECK" "$WORK/tree" 2>"$WORK/err" >/dev/null && fail "texture/ including shader/ passed"
grep -q "texture_pool.cpp: includes from shader/" "$WORK/err" || fail "the offending file is not named"

soundTree
printf '#include "metaball/octree.h"\n' >"$WORK/tree/camera/frustum.cpp"
sh "$CHECK" "$WORK/tree" >/dev/null 2>&1 && fail "camera/ including metaball/ passed"

soundTree
printf '#include "platform/system.h"\n#include "platform/x11/x_display_internal.h"\n' >"$WORK/tree/shell/window.cpp"
sh "$CHECK" "$WORK/tree" 2>"$WORK/err" >/dev/null && fail "shell/ including an internal header of platform/x11/ passed"
grep -q "window.cpp: includes an internal header of platform/x11/" "$WORK/err" || fail "the internal include is not named"

# Each backend's system headers stay in that backend: not in the interface,
# the other backend or the core.
while read -r header file; do
    soundTree
    printf '#include %s\n' "$header" >"$WORK/tree/$file"
    sh "$CHECK" "$WORK/tree" >/dev/null 2>&1 && fail "$header in $file passed"
done <<'EOF'
<GL/glx.h> shell/window.cpp
<X11/Xlib.h> platform/window.h
<X11/Xlib.h> platform/win32/window.cpp
<windows.h> shell/window.cpp
<windows.h> hosts/windows/main.cpp
<windows.h> platform/system.h
<Windows.h> platform/x11/system.cpp
<wingdi.h> gl/render_device.cpp
EOF

for header in '<wayland-client.h>' '<EGL/egl.h>'; do
    soundTree
    printf '#include %s\n' "$header" >"$WORK/tree/shell/wayland_saver.cpp"
    sh "$CHECK" "$WORK/tree" >/dev/null 2>&1 && fail "$header in shell/ passed"
done

soundTree
printf '#include "shell/frame.h"\n' >"$WORK/tree/wayland/views.cpp"
sh "$CHECK" "$WORK/tree" >/dev/null 2>&1 && fail "wayland/ including shell/ passed"

# The saver core knows no host, and one host no other.
for include in 'shell/views.cpp hosts/x11/window.h' 'hosts/x11/window.cpp hosts/wayland/wayland_saver.h'; do
    soundTree
    set -- $include
    printf '#include "%s"\n' "$2" >"$WORK/tree/$1"
    sh "$CHECK" "$WORK/tree" >/dev/null 2>&1 && fail "$1 including $2 passed"
done

echo "the layer check passes a sound tree and refuses each fault"
