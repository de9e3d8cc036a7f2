#!/bin/sh
# Makes the Debian package of this build tree with cpack and checks it as a
# packager would: its name and control fields, the library dependencies
# dpkg-shlibdeps found, every file where Debian puts it (dpkg-deb -c), the
# scene complete, no binary, packaged or in the build tree that install
# copies from, naming the build tree; and what Debian's own checker asks:
# lintian finds no error and no warning, every ELF file is stripped, the
# copyright file is machine-readable and covers every vendored file, the
# changelog's latest entry is this version, and the man pages name the
# copyright file's holder; MATE's desktop entry is valid.
#   debian_package_test.sh <cpack> <build dir> <version> <source dir> <built binaries...>
set -u
CPACK=$1
BUILD=$2
VERSION=$3
SOURCE=$4
shift 4
WORK=$(mktemp -d "${TMPDIR:-/tmp}"/morva-deb-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -s "$WORK/cpack.log" ] && { echo "--- cpack" >&2; tail -n 30 "$WORK/cpack.log" >&2; }
    [ -s "$WORK/lintian.log" ] && { echo "--- lintian" >&2; cat "$WORK/lintian.log" >&2; }
    exit 1
}
. "$(dirname "$0")/scene_files.sh"

(cd "$BUILD" && "$CPACK" -G DEB -B "$WORK/out") >"$WORK/cpack.log" 2>&1 || fail "cpack -G DEB failed"
DEB="$WORK/out/morva_${VERSION}_$(dpkg --print-architecture).deb"
[ -f "$DEB" ] || fail "no $(basename "$DEB"); cpack made: $(ls "$WORK/out")"

# The control fields.
field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(field Package)" = morva ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$VERSION" ] || fail "Version is $(field Version), not $VERSION"
[ "$(field Section)" = x11 ] || fail "Section is $(field Section)"
maintainer=$(field Maintainer)
echo "$maintainer" | grep -q '^morva! .* <[^ ]*@[^ ]*>$' || fail "Maintainer is $(field Maintainer)"
[ -n "$(field Description)" ] || fail "no description"
# The preview draws on a private Xvfb where there is no display.
[ "$(field Recommends)" = xvfb ] || fail "Recommends is \"$(field Recommends)\", not xvfb"
# One package for each library the programs link, as dpkg-shlibdeps names it.
depends=$(field Depends)
for package in libc6 libstdc++6 libx11-6 libsdl1.2debian libsdl-image1.2 libglu1-mesa libglx0 libglib2.0-0; do
    echo "$depends" | tr ',|' '\n\n' | sed 's/^ *//; s/ .*//' | grep -qx "$package" ||
        fail "Depends has no $package: $depends"
done
# Read whole into a file: grep -q would stop at the first match, and a
# dpkg-deb killed by the closed pipe leaves its temporary folder behind.
dpkg-deb -I "$DEB" >"$WORK/info" || fail "dpkg-deb -I failed"
grep -q "^ Depends: $depends\$" "$WORK/info" || fail "dpkg-deb -I does not list the dependencies"

# The files: each where it belongs, nothing anywhere else.
dpkg-deb -c "$DEB" >"$WORK/contents" || fail "dpkg-deb -c failed"
awk '$1 !~ /^d/ { print $6 }' "$WORK/contents" >"$WORK/files"
for path in ./usr/bin/morva ./usr/bin/morva-preview ./usr/bin/morva-xscreensaver-add ./usr/bin/morva-idle \
            ./usr/libexec/xscreensaver/morva ./usr/share/man/man6/morva-xscreensaver-add.6.gz \
            ./usr/share/man/man6/morva-idle.6.gz \
            ./usr/share/xscreensaver/config/morva.xml ./usr/share/man/man6/morva.6.gz \
            ./usr/share/man/man6/morva-preview.6.gz "./usr/share/morva/###morva!_data###/caustics.kvd" \
            ./usr/share/doc/morva/README ./usr/share/doc/morva/copyright \
            ./usr/share/doc/morva/changelog.gz ./usr/share/doc/morva/README.Debian \
            ./usr/share/lintian/overrides/morva ./usr/share/applications/screensavers/morva.desktop; do
    grep -qxF "$path" "$WORK/files" || fail "the package has no $path"
done
grep -v -e '^\./usr/bin/morva' -e '^\./usr/libexec/xscreensaver/morva$' \
    -e '^\./usr/share/morva/###morva!_data###/[^/]*$' -e '^\./usr/share/xscreensaver/config/morva\.xml$' \
    -e '^\./usr/share/man/man6/morva[^/]*\.6\.gz$' \
    -e '^\./usr/share/doc/morva/\(README\|copyright\|changelog\.gz\|README\.Debian\)$' \
    -e '^\./usr/share/lintian/overrides/morva$' -e '^\./usr/share/applications/screensavers/morva\.desktop$' \
    "$WORK/files" >"$WORK/stray" &&
    fail "files out of place: $(head -n 5 "$WORK/stray")"
for program in ./usr/bin/morva ./usr/bin/morva-preview ./usr/bin/morva-xscreensaver-add \
               ./usr/bin/morva-idle ./usr/libexec/xscreensaver/morva; do
    grep -q "^-rwxr-xr-x root/root .* $program\$" "$WORK/contents" || fail "$program is not an executable of root's"
done

# The man pages, compressed as Debian keeps them, show the version and the
# package's own paths, and mandoc finds nothing to warn about.
dpkg-deb -x "$DEB" "$WORK/root" || fail "dpkg-deb -x failed"
for page in morva.6.gz morva-preview.6.gz morva-xscreensaver-add.6.gz morva-idle.6.gz; do
    # mandoc takes the section from the file name, so the page keeps its own
    # (the folder above may have any dots in its name).
    text="$WORK/pages/${page%.gz}"
    mkdir -p "$WORK/pages"
    gzip -dc "$WORK/root/usr/share/man/man6/$page" >"$text" || fail "cannot unpack $page"
    grep -q "^\.TH .* \"morva! $VERSION\"" "$text" || fail "the man page $page does not show version $VERSION"
    grep -n -e '<prefix>' -e '/usr/local' "$text" && fail "$page names paths the package does not have"
    mandoc -T lint "$text" >"$WORK/mandoc.log" 2>&1 || fail "mandoc -T lint: $page: $(cat "$WORK/mandoc.log")"
    [ -s "$WORK/mandoc.log" ] && fail "mandoc -T lint warns on $page: $(cat "$WORK/mandoc.log")"
done
# Every page names its author and its copyright holder as the copyright
# file does, and grants no licence.
holder=$(sed -n 's/^Copyright: //p' "$WORK/root/usr/share/doc/morva/copyright" | head -n 1)
contact=$(sed -n 's/^Upstream-Contact: \(.*\) <.*/\1/p' "$WORK/root/usr/share/doc/morva/copyright")
for page in "$WORK"/pages/*.6; do
    name=$(basename "$page")
    sed -n '/^\.SH AUTHOR$/,/^\.SH/p' "$page" | grep -qF "$contact" || fail "$name has no AUTHOR section naming $contact"
    sed -n '/^\.SH COPYRIGHT$/,$p' "$page" | grep -qF "Copyright \\(co $holder." ||
        fail "$name has no COPYRIGHT section naming $holder"
done
gzip -dc "$WORK/root/usr/share/man/man6/morva.6.gz" | grep -q '^\.B /usr/libexec/xscreensaver/morva$' ||
    fail "morva.6 does not name the module's place in the package"
grep -qx "MODULE='/usr/libexec/xscreensaver/morva'" "$WORK/root/usr/bin/morva-xscreensaver-add" ||
    fail "morva-xscreensaver-add does not name the packaged module"
# The removal notes say what each user runs before the package goes.
grep -q '^ *morva-xscreensaver-add --remove$' "$WORK/root/usr/share/doc/morva/README.Debian" ||
    fail "README.Debian does not name morva-xscreensaver-add --remove"

# MATE's screen-saver settings list the desktop entry and run its command:
# a valid entry (errors and warnings fail; hints, such as the lone
# Screensaver category every hack's entry has, do not) that runs the
# packaged module, for MATE only.
DESKTOP="$WORK/root/usr/share/applications/screensavers/morva.desktop"
desktop-file-validate "$DESKTOP" >"$WORK/desktop.log" 2>&1 ||
    fail "desktop-file-validate: $(cat "$WORK/desktop.log")"
grep -e ' error: ' -e ' warning: ' "$WORK/desktop.log" && fail "desktop-file-validate warns: $(cat "$WORK/desktop.log")"
for line in 'Exec=/usr/libexec/xscreensaver/morva --root' 'TryExec=/usr/libexec/xscreensaver/morva' \
            'Categories=Screensaver;' 'OnlyShowIn=MATE;' 'Name=morva!'; do
    grep -qxF "$line" "$DESKTOP" || fail "morva.desktop has no line $line"
done

# The scene is whole: every file its data file and texture pool name.
WINDOWS_DIR="$WORK/root/usr/share/morva"
scene_files "$WINDOWS_DIR" | while IFS= read -r file; do
    [ -f "$WINDOWS_DIR/$file" ] || fail "the package lacks the scene's $file"
done || exit 1

build_real=$(cd "$BUILD" && pwd -P)
for binary in "$WORK/root/usr/bin/morva" "$WORK/root/usr/bin/morva-preview" \
              "$WORK/root/usr/bin/morva-idle" "$WORK/root/usr/libexec/xscreensaver/morva" "$@"; do
    strings -a "$binary" | grep -F -e "$BUILD" -e "$build_real" >"$WORK/paths" &&
        fail "$binary names the build tree: $(head -n 3 "$WORK/paths")"
done
# Debian's checker: its exit status is 0 when it finds no error and no
# warning (informational tags, such as hardening ones in a sanitized
# build, do not count).
# lintian leaves a scratch file of its own in TMPDIR: give it the work folder.
mkdir -p "$WORK/tmp"
TMPDIR="$WORK/tmp" lintian --tag-display-limit 0 "$DEB" >"$WORK/lintian.log" 2>&1 ||
    fail "lintian finds errors or warnings in $(basename "$DEB")"

# Every ELF file stripped, as file(1) sees it (the module is copied by
# install(PROGRAMS), which CPack itself would not strip).
find "$WORK/root" -type f -exec file {} + >"$WORK/file.log" || fail "file(1) failed"
grep ': *ELF' "$WORK/file.log" >"$WORK/elf.log" || fail "the package holds no ELF file"
[ "$(wc -l <"$WORK/elf.log")" -eq 4 ] || fail "not the four programs: $(cat "$WORK/elf.log")"
grep -v ', stripped$' "$WORK/elf.log" >"$WORK/unstripped" && fail "not stripped: $(cat "$WORK/unstripped")"

# The copyright file: machine-readable, the project's own files without a
# licence granted, and a Files: paragraph for every vendored file.
COPYRIGHT="$WORK/root/usr/share/doc/morva/copyright"
head -n 1 "$COPYRIGHT" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
grep -qx 'Copyright: .*the morva! developers' "$COPYRIGHT" || fail "the copyright file names no holder"
if [ -d "$SOURCE/third_party" ]; then
    # Each folder's README.md is the project's own note on what it holds.
    (cd "$SOURCE" && find third_party -type f ! -name README.md) | while IFS= read -r vendored; do
        sed -n 's/^Files: *//p' "$COPYRIGHT" | tr ' ' '\n' | while IFS= read -r pattern; do
            # shellcheck disable=SC2254 # the paragraph's pattern is a glob
            case "$vendored" in $pattern) [ "$pattern" != "*" ] && echo covered ;; esac
        done | grep -q covered || fail "the copyright file has no paragraph for $vendored"
    done || exit 1
fi
gzip -dc "$WORK/root/usr/share/doc/morva/changelog.gz" | head -n 1 | grep -q "^morva ($VERSION) " ||
    fail "the changelog's latest entry is not $VERSION"

echo "PASS: $(basename "$DEB"): $depends"
