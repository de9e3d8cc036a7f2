#!/bin/sh
# build-windows.sh [DIR]: morva! for Windows from Debian alone, in one
# command (as root on Debian 12): installs the cross compiler, NSIS and Wine
# where they are missing, cross-builds the libraries morva.scr links into
# their prefix (kept: only the first run pays for it), then builds the saver,
# its installer and the Windows tests in DIR/tree, and leaves
#   DIR/morva.scr                    the saver, to be put in the Windows directory
#   DIR/morva-setup-<version>.exe    the installer
# DIR defaults to build-windows/ in the project. Each step's output goes to
# DIR/build-windows.log, whose end is shown when a step fails.
#
# Environment: MORVA_MINGW_PREFIX, the libraries' prefix (default
# build-mingw/prefix, shared by every DIR); JOBS (default: the cores);
# WINEPREFIX, where the scene generator runs (default DIR/wine).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
JOBS_ASKED=${JOBS:-}
. "$ROOT/tools/setup.sh"
JOBS=${JOBS_ASKED:-$JOBS}
DIR=${1:-$ROOT/build-windows}
mkdir -p "$DIR"
DIR=$(cd "$DIR" && pwd)
PREFIX=${MORVA_MINGW_PREFIX:-$ROOT/build-mingw/prefix}
LOG="$DIR/build-windows.log"
: >"$LOG"
# The build runs the scene generator under Wine: in a prefix of its own, not
# the user's ~/.wine, and without the offer to download Mono or Gecko.
export WINEPREFIX="${WINEPREFIX:-$DIR/wine}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

install_packages $WINDOWS_PACKAGES
echo "morva: the Windows libraries (zlib, libpng, SDL, SDL_image) in $PREFIX"
quietly "building the Windows libraries" "$ROOT/tools/windows/build-deps.sh" "$PREFIX"
echo "morva: building morva.scr, its installer and the Windows tests in $DIR/tree"
quietly "configuring the Windows build" cmake -S "$ROOT" -B "$DIR/tree" \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" -DMORVA_MINGW_PREFIX="$PREFIX" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVA_WERROR=ON -DMORVA_BUILD_TESTS=ON
quietly "building for Windows" cmake --build "$DIR/tree" -j "$JOBS"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$DIR/tree/CMakeCache.txt")
setup="morva-setup-$version.exe"
# The shipped copy, as the installer holds it: without debugging information.
cp "$DIR/tree/installer/morva.scr" "$DIR/morva.scr"
cp "$DIR/tree/$setup" "$DIR/$setup"
echo "morva: $DIR/morva.scr ($(wc -c <"$DIR/morva.scr") bytes)"
echo "morva: $DIR/$setup ($(wc -c <"$DIR/$setup") bytes)"
