#!/bin/bash
# Cross-builds the libraries morva.scr links, static, into one prefix for
# x86_64 Windows: zlib, libpng, SDL 1.2.15 and SDL_image 1.2.12 (BMP, PNG and
# TGA; no JPEG, TIFF or WebP), all from Debian's own source packages, with
# Debian's mingw-w64 in its posix thread flavour (the one with std::thread).
#
#   tools/windows/build-deps.sh [PREFIX]     default: build-mingw/prefix
#
# A prefix that a run completed is kept (its marker file says so), so only
# the first run on a machine pays for it. Fetching the sources needs a
# deb-src entry: when apt has none, one is made from the machine's own
# Debian entry (root only), so nothing comes from anywhere but the archive
# the machine already uses. Each step's output goes to WORK/deps.log; the
# script prints one line per step with its time.
#
# Environment: JOBS (default: the cores), WORK (default: PREFIX/../work).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
PREFIX=${1:-$ROOT/build-mingw/prefix}
mkdir -p "$PREFIX"
PREFIX=$(cd "$PREFIX" && pwd)
WORK=${WORK:-$(dirname "$PREFIX")/work}
JOBS=${JOBS:-$(nproc)}
HOST=x86_64-w64-mingw32
MARKER=$PREFIX/.morva-deps-complete

if [ -f "$MARKER" ]; then
    echo "morva: the Windows libraries' prefix is complete already: $PREFIX"
    exit 0
fi

export CC=$HOST-gcc-posix CXX=$HOST-g++-posix
export AR=$HOST-ar RANLIB=$HOST-ranlib RC=$HOST-windres WINDRES=$HOST-windres
# pkg-config and the libraries' *-config scripts see the prefix alone, never
# the build machine's own .pc files.
export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig PKG_CONFIG_PATH=
export CPPFLAGS="-I$PREFIX/include" LDFLAGS="-L$PREFIX/lib"
# A newer GCC makes SDL_image's old libpng pointer mismatches errors where
# GCC 12 warns; the flag keeps both building the same code.
export CFLAGS="-O2 -Wno-error=incompatible-pointer-types"

mkdir -p "$WORK/sources"
LOG=$WORK/deps.log
: >"$LOG"

# step NAME FUNCTION: runs one step in WORK with its output in the log.
step() {
    local name=$1 start
    start=$(date +%s%N)
    if ! (cd "$WORK" && "$2") >>"$LOG" 2>&1; then
        echo "morva: building the Windows libraries failed at $name; the end of $LOG:" >&2
        tail -n 30 "$LOG" >&2
        exit 1
    fi
    printf 'morva: %-10s %6d ms\n' "$name" $((($(date +%s%N) - start) / 1000000))
}

has_deb_src() {
    grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/
}

# The deb-src twin of the machine's Debian entry: the same archive, suites
# and keys, for source packages.
add_deb_src() {
    has_deb_src && return 0
    local own=/etc/apt/sources.list.d/debian.sources
    if [ ! -f "$own" ] || [ "$(id -u)" != 0 ]; then
        echo "apt has no deb-src entry, and this script can add one only as root from $own" >&2
        return 1
    fi
    sed 's/^Types: deb$/Types: deb-src/' "$own" >/etc/apt/sources.list.d/morva-deb-src.sources
    apt-get update
}

fetch() {
    add_deb_src
    cd sources
    # sdl-image1.2's Debian tarball can be missing from the archive, which
    # makes apt-get fail once the other files have arrived: what the build
    # needs is checked below instead.
    apt-get source --download-only zlib libpng1.6 libsdl1.2 sdl-image1.2 || true
    ls zlib_*.dsc libpng1.6_*.dsc libsdl1.2_1.2.15*.dsc sdl-image1.2_1.2.12.orig.tar.*
}

unpack() {
    rm -rf zlib libpng sdl sdl_image
    # dpkg-source applies Debian's patches (security fixes; for SDL also the
    # files its repacked tarball needs back).
    dpkg-source --no-check -x sources/zlib_*.dsc zlib
    dpkg-source --no-check -x sources/libpng1.6_*.dsc libpng
    dpkg-source --no-check -x sources/libsdl1.2_1.2.15*.dsc sdl
    # The orig tarball alone builds; Debian's patches to it touch nothing
    # the three formats use.
    mkdir sdl_image
    tar -xf sources/sdl-image1.2_1.2.12.orig.tar.* -C sdl_image --strip-components=1
}

zlib() {
    cd zlib
    CHOST=$HOST ./configure --static --prefix="$PREFIX"
    make -j"$JOBS" libz.a
    make install
}

libpng() {
    cd libpng
    ./configure --host=$HOST --prefix="$PREFIX" --disable-shared --enable-static
    make -j"$JOBS"
    make install
}

sdl() {
    cd sdl
    # The saver uses SDL's surfaces and pixel formats only; standard output
    # stays the program's own, not SDL's stdout.txt.
    ./configure --host=$HOST --prefix="$PREFIX" --disable-shared --enable-static \
        --disable-stdio-redirect
    make -j"$JOBS"
    make install
}

sdl_image() {
    cd sdl_image
    # libpng linked in, not loaded as a DLL when the first PNG comes.
    ./configure --host=$HOST --prefix="$PREFIX" --disable-shared --enable-static \
        --with-sdl-prefix="$PREFIX" --disable-sdltest \
        --enable-bmp --enable-png --disable-png-shared --enable-tga \
        --disable-jpg --disable-tif --disable-webp LIBS="-lz"
    make -j"$JOBS"
    make install
}

step fetch fetch
step unpack unpack
step zlib zlib
step libpng libpng
step SDL sdl
step SDL_image sdl_image
touch "$MARKER"
echo "morva: the Windows libraries are in $PREFIX"
