#!/bin/sh
# check_layers.sh <source root>: fails when a folder of the system includes a
# header of a folder that is not below it, a header named *_internal.h of
# another folder, when anything outside platform/x11/ includes an X11 or GLX
# header, anything outside platform/win32/ a Windows one, or anything outside
# wayland/ a Wayland or EGL one. The table is the layer order of
# docs/architecture.md's "Layout": each folder, then the folders it may include. platform/ itself
# is the interface (headers only); its backends implement it.
set -u
ROOT=$1
LAYERS='
core
platform core
platform/x11 core platform
platform/win32 core platform
wayland core platform
gl core
texture core gl
shader core gl texture
resources core gl texture shader
camera core
metaball core camera shader
shell core platform gl texture shader resources camera metaball
hosts/x11 core platform gl shell
hosts/wayland core platform wayland shell
hosts/morva core platform shell hosts/x11 hosts/wayland
hosts/xscreensaver core platform gl shell
hosts/preview core platform shell
hosts/windows core shell hosts/morva
idle core
'
FOLDERS=$(echo "$LAYERS" | awk 'NF { print $1 }')
FOUND=$(mktemp)
trap 'rm -f "$FOUND"' EXIT

# The folder part of every quoted include "folder/header.h" of a file.
includedFolders() {
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\(.*\)\/[^/"]*".*/\1/p' "$1"
}

# The folder part of every quoted include "folder/name_internal.h".
internalFolders() {
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\(.*\)\/[^/"]*_internal\.h".*/\1/p' "$1"
}

echo "$LAYERS" | while read -r folder allowed; do
    [ -n "$folder" ] || continue
    [ -d "$ROOT/$folder" ] || echo "$folder/ is missing" >>"$FOUND"
    for file in "$ROOT/$folder"/*.h "$ROOT/$folder"/*.cpp; do
        [ -f "$file" ] || continue
        for target in $(includedFolders "$file"); do
            [ "$target" = "$folder" ] && continue
            case " $allowed " in *" $target "*) continue ;; esac
            if echo "$FOLDERS" | grep -qx "$target"; then
                echo "$file: includes from $target/, which is not below $folder/" >>"$FOUND"
            fi
        done
        for target in $(internalFolders "$file"); do
            [ "$target" = "$folder" ] ||
                echo "$file: includes an internal header of $target/" >>"$FOUND"
        done
        if [ "$folder" != platform/x11 ] &&
           grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(X11/|GL/glx)' "$file"; then
            echo "$file: X11 and GLX headers belong in platform/x11/ only" >>"$FOUND"
        fi
        # <windows.h>'s macros would rename the interface's own Win32-named
        # constants and functions wherever it is seen.
        if [ "$folder" != platform/win32 ] &&
           grep -qiE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(windows|winuser|wingdi|winbase|windef)\.h>' "$file"; then
            echo "$file: Windows headers belong in platform/win32/ only" >>"$FOUND"
        fi
        if [ "$folder" != wayland ] &&
           grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(wayland-|EGL/)' "$file"; then
            echo "$file: Wayland and EGL headers belong in wayland/ only" >>"$FOUND"
        fi
    done
done

if [ -s "$FOUND" ]; then
    cat "$FOUND" >&2
    exit 1
fi
echo "every include follows the layer order"
