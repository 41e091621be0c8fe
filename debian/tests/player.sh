# Shared by the tests: run_as_player SCRIPT [FILE...] runs SCRIPT with sh under a
# virtual display of its own, as an ordinary user (nobody, when the tests run as
# root) whose HOME is a fresh folder holding SCRIPT and the FILEs, and no other
# environment: the installed game meets a first-time player.
run_as_player() {
    player_home=$(mktemp -d /tmp/zoruteka-player.XXXXXX)
    cp "$@" "$player_home/"
    script=$player_home/${1##*/}
    if [ "$(id -u)" = 0 ]; then
        chown -R nobody:nogroup "$player_home"
        set -- setpriv --reuid=nobody --regid=nogroup --clear-groups
    else
        set --
    fi
    status=0
    "$@" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$player_home" \
        xvfb-run -a -s "-screen 0 1024x768x24" sh "$script" || status=$?
    rm -rf "$player_home"
    return "$status"
}
