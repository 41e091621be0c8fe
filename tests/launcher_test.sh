#!/bin/sh
# The installed game's launcher over a made-up installation whose "game" only
# reports where it runs: the player's folder is made under XDG_DATA_HOME with
# links to the installed files, save.pack and su01.pack stay the player's own,
# a later start follows an updated installation, and one after a reinstall
# repairs the links into the removed one.
# Usage: launcher_test.sh LAUNCHER BINDIR EXEDIR SHAREDIR (install-relative dirs)
set -eu
launcher=$1
. "$(dirname "$0")/shell_test_lib.sh"

prefix="$top/prefix"
mkdir -p "$prefix/$2" "$prefix/$3" "$prefix/$4/プログラム" "$prefix/$4/starter"
cp "$launcher" "$prefix/$2/zoruteka"
cat > "$prefix/$3/zoruteka" <<'GAME'
#!/bin/sh
echo "cwd=$PWD"
echo "args=$*"
GAME
chmod +x "$prefix/$2/zoruteka" "$prefix/$3/zoruteka"
installed="$prefix/$4/プログラム"
echo stage > "$installed/su01.idb"
echo archive > "$installed/protect.pack"
echo stray > "$installed/save.pack" # must never be linked: the save is the player's
echo starter > "$prefix/$4/starter/su01.pack"
chmod a-w "$installed"/* "$prefix/$4/starter/su01.pack"

home="$top/home"
mkdir -p "$home"
run() { env -u XDG_DATA_HOME HOME="$home" "$@"; }

# --help sets nothing up.
run "$prefix/$2/zoruteka" --help > "$top/out"
grep -q "args=--help" "$top/out" || fail "--help not passed on"
[ ! -e "$home/.local" ] || fail "--help made the player's folder"

# First start: the folder, the links, the starter, the game run inside it.
game="$home/.local/share/zoruteka"
run "$prefix/$2/zoruteka" --some option > "$top/out"
grep -qx "cwd=$game" "$top/out" || fail "game not run in $game: $(cat "$top/out")"
grep -qx "args=--some option" "$top/out" || fail "arguments not passed on"
for f in su01.idb protect.pack; do
    [ -L "$game/プログラム/$f" ] || fail "no link for $f"
    [ "$(readlink -f "$game/プログラム/$f")" = "$(readlink -f "$installed/$f")" ] || fail "$f"
done
[ ! -e "$game/プログラム/save.pack" ] || fail "save.pack came from the installation"
[ -f "$game/プログラム/su01.pack" ] && [ ! -L "$game/プログラム/su01.pack" ] || fail "no starter"
case $(stat -c %A "$game/プログラム/su01.pack") in
?rw*) ;;
*) fail "the starter copy is read-only" ;;
esac

# The player's own files survive; an update's removed file goes, its new one comes.
echo mine > "$game/プログラム/su01.pack"
echo saved > "$game/プログラム/save.pack"
chmod u+w "$installed" && rm -f "$installed/su01.idb" && echo new > "$installed/map.xml"
run "$prefix/$2/zoruteka" > /dev/null
[ "$(cat "$game/プログラム/su01.pack")" = mine ] || fail "the player's user stage was replaced"
[ "$(cat "$game/プログラム/save.pack")" = saved ] || fail "the player's save was replaced"
[ ! -e "$game/プログラム/su01.idb" ] && [ ! -L "$game/プログラム/su01.idb" ] ||
    fail "a link to a removed file stayed"
[ -L "$game/プログラム/map.xml" ] || fail "a new installed file was not linked"

# XDG_DATA_HOME is followed when absolute, and ignored when relative.
HOME="$home" XDG_DATA_HOME="$top/xdg" "$prefix/$2/zoruteka" > "$top/out"
grep -qx "cwd=$top/xdg/zoruteka" "$top/out" || fail "XDG_DATA_HOME not followed"
(cd "$top" && HOME="$home" XDG_DATA_HOME=relative "$prefix/$2/zoruteka" > "$top/out")
grep -qx "cwd=$game" "$top/out" || fail "a relative XDG_DATA_HOME was used"

# Removed, then installed again elsewhere: every link into the old installation,
# dangling now, leads into the new one from the next start; the player's files stay.
mv "$prefix" "$top/again"
run "$top/again/$2/zoruteka" > /dev/null
for f in protect.pack map.xml; do
    [ "$(readlink -f "$game/プログラム/$f")" = "$top/again/$4/プログラム/$f" ] ||
        fail "the link for $f was not repaired after a reinstall"
done
[ "$(cat "$game/プログラム/save.pack")" = saved ] || fail "a reinstall touched the save"
[ "$(cat "$game/プログラム/su01.pack")" = mine ] || fail "a reinstall touched the user stage"
echo "launcher: all good"
