#!/bin/sh
# The quick local Debian package, held to what a distribution asks: made by cpack
# with no locale and no environment at all (a bare machine, a container), passed
# by lintian with no error and no warning, no override and without the hardening
# and stripping notes, naming the maintainers debian/control names, and holding
# what the player meets: the command in /usr/games, the menu entry under
# the game's own name, a manual page that knows every option the game takes.
# Usage: package_test.sh BUILD_DIR CPACK LINTIAN
set -eu
build=$1
cpack=$2
lintian=$3
source=$(cd "$(dirname "$0")/.." && pwd)
. "$(dirname "$0")/shell_test_lib.sh"

(cd "$build" && env -i PATH=/usr/bin:/bin HOME="$top" "$cpack" -G DEB -B "$top/out") \
    > "$top/cpack.log" 2>&1 || {
    cat "$top/cpack.log"
    fail "cpack -G DEB failed without a locale"
}
set -- "$top"/out/zoruteka_*.deb
[ -f "$1" ] || fail "no package made: $(cat "$top/cpack.log")"
deb=$1

echo "== lintian $(basename "$deb")"
status=0
"$lintian" --fail-on error,warning --display-info --tag-display-limit 0 "$deb" \
    > "$top/lintian.txt" 2>&1 || status=$?
cat "$top/lintian.txt"
[ "$status" = 0 ] || fail "lintian reports errors or warnings"
# Notes at information level that the package build is there to prevent.
! grep -E "hardening-no-|binary-has-unneeded-section|unstripped" "$top/lintian.txt" ||
    fail "the game is built without the hardening flags or left unstripped"

dpkg-deb -x "$deb" "$top/root"
# Nothing is hidden from lintian: the package carries no overrides of its own.
[ ! -e "$top/root/usr/share/lintian" ] || fail "the package ships lintian overrides"
# The same maintainers, with an address, as the Debian source package names.
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$(sed -n 's/^Maintainer: //p' "$source/debian/control")" ] ||
    fail "the package's maintainer is not debian/control's: $(dpkg-deb -f "$deb" Maintainer)"
[ -x "$top/root/usr/games/zoruteka" ] || fail "no command /usr/games/zoruteka"
entry=$(ls "$top"/root/usr/share/applications/*.desktop)
grep -qx "Name=ゾルテカ" "$entry" || fail "the menu entry is not named ゾルテカ"
grep -q "^Keywords=.*Zoruteka;" "$entry" || fail "the menu entry is not found by typing Zoruteka"

# The sound libraries the game opens while it runs, which dpkg-shlibdeps cannot see
# in the executable, are installed with it.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2-mixer-2.0-0 libfluidsynth3 libasound2; do
    printf '%s\n' "$depends" | grep -q -e "\b$library\b" ||
        fail "the package does not depend on $library: $depends"
done

# Every option in the game's own list is in the manual page.
manual=$(gzip -dc "$top/root/usr/share/man/man6/zoruteka.6.gz" | sed 's/\\-/-/g')
options=$("$build/game/zoruteka" --help | sed -n 's/^  \(--[a-z0-9-]*\).*/\1/p')
[ -n "$options" ] || fail "the game listed no options"
for option in $options; do
    printf '%s\n' "$manual" | grep -q -e "$option\b" || fail "the manual page misses $option"
done
echo "package: all good"
