#!/bin/sh
# The game's package as dpkg sees it: its fields, its exact file list with owners and modes, a
# stripped program under /usr/games, and the unpacked program running from a clean root.
# Usage: files_test.sh <package dir> <version> <desktop id>
set -u
deb="$1/kelvara-energy-saver_$2_amd64.deb"
version=$2
id=$3
fail() { echo "FAIL: $*"; exit 1; }
[ -f "$deb" ] || fail "no package $deb"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kelvara-energy-saver ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[ "$(field Recommends)" = "qt6-wayland, timgm6mb-soundfont | fluid-soundfont-gm, libcurl4" ] ||
    fail "Recommends: $(field Recommends)"
# Named by hand, and found by dpkg-shlibdeps from what the program links.
for dep in xdg-utils libqt6widgets6 libsdl2-2.0-0 libsdl2-mixer-2.0-0 libfluidsynth3 libc6; do
    field Depends | tr ',' '\n' | grep -q "^ *$dep\( \|$\)" || fail "Depends lacks $dep: $(field Depends)"
done
field Depends | grep -q curl && fail "libcurl is loaded at run time and must not be a dependency"
field Depends | grep -q wayland && fail "Qt's Wayland plugin is recommended, not a dependency"

# Every file, with its mode and owner; directories only as far as they hold files.
dpkg --contents "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort >"$work/files"
{
    echo "-rwxr-xr-x root/root ./usr/games/kelvara-energy-saver"
    echo "-rw-r--r-- root/root ./usr/share/applications/$id.desktop"
    echo "-rw-r--r-- root/root ./usr/share/doc/kelvara-energy-saver/changelog.gz"
    echo "-rw-r--r-- root/root ./usr/share/doc/kelvara-energy-saver/copyright"
    for size in 16 32 48 64 128 256; do
        echo "-rw-r--r-- root/root ./usr/share/icons/hicolor/${size}x$size/apps/$id.png"
    done
    echo "-rw-r--r-- root/root ./usr/share/man/man6/kelvara-energy-saver.6.gz"
    echo "-rw-r--r-- root/root ./usr/share/metainfo/$id.metainfo.xml"
} | sort >"$work/expected"
diff -u "$work/expected" "$work/files" || fail "the package's files differ from the list"
dpkg --contents "$deb" | awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" { print; bad = 1 } END { exit bad }' ||
    fail "a folder with other modes than 755"

dpkg -x "$deb" "$work/root" || fail "dpkg -x"
game="$work/root/usr/games/kelvara-energy-saver"
readelf -S "$game" | grep -q -e '\.symtab' -e '\.debug_' -e '\.comment' && fail "the program is not stripped"
readelf -d "$game" | grep -q -e RPATH -e RUNPATH && fail "the program carries a library path"
[ "$("$game" --version)" = "kelvara-energy-saver $version" ] || fail "the installed --version"
"$game" --help | grep -q -- "--version" || fail "the installed --help"
for size in 16 32 48 64 128 256; do
    file "$work/root/usr/share/icons/hicolor/${size}x$size/apps/$id.png" | grep -q "PNG image data, $size x $size" ||
        fail "the ${size}x$size icon is not that size"
done
zcat "$work/root/usr/share/man/man6/kelvara-energy-saver.6.gz" | grep -q '^\.TH KELVARA' ||
    fail "the manual page is not a page"
echo "PASS"
