#!/usr/bin/env bash
# ゾルテカ's Debian source and binary packages, built as a distribution builds them:
# in a clean Debian 12 root that holds only build-essential and the build
# dependencies debian/control declares (anything undeclared fails the build), by
# an ordinary user with dpkg-buildpackage, the test suite included. Then lintian
# --pedantic on the .dsc, the .changes and the .debs; a second build in another
# clean root at another path, time, time zone and umask, without the tests
# (DEB_BUILD_OPTIONS=nocheck, which must not change what the package holds
# either), that must give byte-identical .debs; and the package's own autopkgtest
# in a third clean root with only the package and its test dependencies installed.
#
# Usage (as root: it makes and enters the roots):
#   packaging/build-source-package.sh [--once] [--no-autopkgtest] [OUT_DIR]
#     --once            one build, no reproducibility check
#     --no-autopkgtest  leave the package's tests out
#     OUT_DIR           where the packages and logs go (default: build-debian)
# The sources are the committed tree plus uncommitted changes to tracked files.
# The first run makes the Debian 12 root with debootstrap (a few minutes) and keeps
# it, with the packages it downloads, in ${ZORUTEKA_DEBIAN_CACHE:-~/.cache/zoruteka-debian};
# the mirror is the one the machine's own apt sources name (ZORUTEKA_DEBIAN_MIRROR
# chooses another).
set -euo pipefail
cd "$(dirname "$0")/.."
source_tree=$PWD

twice=1
autopkgtest=1
out=build-debian
while [ $# -gt 0 ]; do
    case "$1" in
    --once) twice=0 ;;
    --no-autopkgtest) autopkgtest=0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) out=$1 ;;
    esac
    shift
done
[ "$(id -u)" = 0 ] || { echo "run as root: the build roots are made with debootstrap and chroot" >&2; exit 1; }
for tool in debootstrap lintian git; do
    command -v "$tool" > /dev/null || {
        echo "needs $tool (apt-get install debootstrap lintian git)" >&2
        exit 1
    }
done

mkdir -p "$out"
out=$(cd "$out" && pwd)
cache=${ZORUTEKA_DEBIAN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zoruteka-debian}
mkdir -p "$cache/archives/partial"
log() { printf '== %s\n' "$*"; }

# The machine's Debian mirror: the first source line that names a Debian archive
# other than the security one.
mirror=${ZORUTEKA_DEBIAN_MIRROR:-$(
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources \
        2> /dev/null | grep -v '^ *#' | grep -o -E 'https?://[^ ]*/debian/?( |$)' |
        grep -v security | head -1 | tr -d ' ' || true
)}
mirror=${mirror:-http://deb.debian.org/debian}
security=${mirror%/debian*}/debian-security

# --- the clean roots ----------------------------------------------------------

# Everything mounted inside a root, so that no removal ever crosses into it.
mounted=()
unmount_all() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -l "${mounted[i]}" 2> /dev/null || true
    done
    mounted=()
}
cleanup() {
    unmount_all
    rm -rf --one-file-system "$work"
}
work=$(mktemp -d /var/tmp/zoruteka-debian-XXXXXX)
trap cleanup EXIT

base="$cache/bookworm-base.tar"
if [ ! -f "$base" ]; then
    log "making a Debian 12 root with debootstrap from $mirror (kept in $cache)"
    rm -rf --one-file-system "$cache/root.tmp"
    nice -n 10 debootstrap --variant=buildd --include=ca-certificates bookworm "$cache/root.tmp" "$mirror" \
        > "$out/debootstrap.log" 2>&1 || {
        tail -20 "$out/debootstrap.log"
        exit 1
    }
    tar -C "$cache/root.tmp" -cf "$base.tmp" .
    mv "$base.tmp" "$base"
    rm -rf --one-file-system "$cache/root.tmp"
fi

# new_root DIR: a fresh copy of the Debian 12 root, its apt pointed at the mirror,
# the downloaded packages shared through the cache.
new_root() {
    local root=$1
    mkdir -p "$root"
    tar -C "$root" -xf "$base"
    cat > "$root/etc/apt/sources.list" << EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
EOF
    cp /etc/resolv.conf "$root/etc/resolv.conf" 2> /dev/null || true
    printf 'APT::Install-Recommends "false";\nAPT::Keep-Downloaded-Packages "true";\n' \
        > "$root/etc/apt/apt.conf.d/90zoruteka"
    mount -t proc proc "$root/proc" && mounted+=("$root/proc")
    mkdir -p "$root/dev/pts" "$root/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts" && mounted+=("$root/dev/pts")
    mount -t tmpfs tmpfs "$root/dev/shm" && mounted+=("$root/dev/shm")
    mount --bind "$cache/archives" "$root/var/cache/apt/archives" && mounted+=("$root/var/cache/apt/archives")
    # An ordinary user builds and plays, as on a build daemon.
    chroot "$root" useradd --create-home --shell /bin/bash builder
    in_root "$root" apt-get update -qq
}
in_root() {
    local root=$1
    shift
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"
}

# --- the source package -------------------------------------------------------

version=$(dpkg-parsechangelog -l debian/changelog -S Version 2> /dev/null ||
    sed -n '1s/^zoruteka (\([^)]*\)).*/\1/p' debian/changelog)
tree=$(git stash create 2> /dev/null || true)
tree=${tree:-HEAD}
git archive --format=tar --prefix="zoruteka-$version/" "$tree" > "$work/source.tar"

# build NAME PATH UMASK TZ [nocheck]: the source package made from the tree and
# the binary package built from it in a fresh root, in PATH inside the root;
# results go to $out/NAME.
build() {
    local name=$1 path=$2 mask=$3 zone=$4 check=${5-} root="$work/root-$1"
    local options="parallel=2 $check" profiles=$check
    log "build $name: a fresh root, the build dependencies, dpkg-buildpackage at $path"
    new_root "$root"
    mkdir -p "$root$path"
    tar -C "$root$path" -xf "$work/source.tar"
    chroot "$root" chown -R builder: "$path"
    # The source package, then the build dependencies it declares, nothing else.
    in_root "$root" su builder -c "cd '$path' && dpkg-source -b zoruteka-$version" \
        > "$out/$name-source.log" 2>&1 || { cat "$out/$name-source.log"; exit 1; }
    in_root "$root" apt-get build-dep -y -qq ${profiles:+-P "$profiles"} "$path/zoruteka_$version.dsc" \
        > "$out/$name-build-deps.log" 2>&1 || { tail -30 "$out/$name-build-deps.log"; exit 1; }
    in_root "$root" su builder -c "umask $mask && cd '$path/zoruteka-$version' && \
        TZ=$zone DEB_BUILD_OPTIONS='$options' DEB_BUILD_PROFILES='$profiles' \
        nice -n 10 dpkg-buildpackage -us -uc" \
        > "$out/$name-build.log" 2>&1 || {
        tail -60 "$out/$name-build.log"
        echo "the build failed: $out/$name-build.log" >&2
        exit 1
    }
    rm -rf "${out:?}/$name"
    mkdir -p "$out/$name"
    cp "$root$path"/zoruteka_"$version"* "$root$path"/zoruteka-dbgsym_"$version"* "$out/$name/"
    unmount_all
    rm -rf --one-file-system "$root"
}

build first /build/zoruteka 0022 UTC
if [ "$twice" = 1 ]; then
    build second /srv/another/place 0002 Asia/Tokyo nocheck
fi

# --- lintian ------------------------------------------------------------------

log "lintian --pedantic on the .dsc, the .changes and the .debs"
status=0
lintian --pedantic --display-info --display-experimental --fail-on error,warning \
    --tag-display-limit 0 "$out"/first/*.dsc "$out"/first/*.changes "$out"/first/*.deb \
    > "$out/lintian.txt" 2>&1 || status=$?
cat "$out/lintian.txt"
[ "$status" = 0 ] || { echo "lintian found errors or warnings" >&2; exit 1; }

# --- reproducibility ----------------------------------------------------------

if [ "$twice" = 1 ]; then
    log "the two builds' .debs (the game's and its debugging symbols')"
    same=1
    # The debugging symbols' package is a .deb too (zoruteka-dbgsym).
    for deb in "$out"/first/*.deb; do
        other="$out/second/${deb##*/}"
        sha256sum "$deb" "$other"
        if ! cmp -s "$deb" "$other"; then
            same=0
            echo "differ: ${deb##*/}" >&2
            if command -v diffoscope > /dev/null; then
                diffoscope --text "$out/${deb##*/}.diffoscope.txt" "$deb" "$other" || true
            fi
        fi
    done
    [ "$same" = 1 ] || { echo "the two builds are not byte-identical" >&2; exit 1; }
    echo "reproducible: the two builds' .debs are byte-identical"
fi

# --- autopkgtest --------------------------------------------------------------

if [ "$autopkgtest" = 1 ]; then
    log "autopkgtest in a fresh root with only the package and its test dependencies"
    root="$work/root-test"
    new_root "$root"
    in_root "$root" apt-get install -y -qq autopkgtest > "$out/autopkgtest-setup.log" 2>&1 ||
        { tail -30 "$out/autopkgtest-setup.log"; exit 1; }
    mkdir -p "$root/srv/test"
    cp "$out"/first/zoruteka_"$version"_*.deb "$out"/first/zoruteka_"$version".dsc \
        "$out"/first/zoruteka_"$version".tar.* "$root/srv/test/"
    status=0
    in_root "$root" sh -c "cd /srv/test && autopkgtest --output-dir /srv/test/out \
        ./zoruteka_${version}_*.deb ./zoruteka_$version.dsc -- null" \
        > "$out/autopkgtest.log" 2>&1 || status=$?
    tail -15 "$out/autopkgtest.log"
    rm -rf "$out/autopkgtest"
    cp -r "$root/srv/test/out" "$out/autopkgtest" 2> /dev/null || true
    [ "$status" = 0 ] || { echo "autopkgtest failed: $out/autopkgtest.log" >&2; exit 1; }
fi
log "done: the packages are in $out/first"
