#!/usr/bin/env bash
# third_party.sh [DEST]: fetches the Debian source packages of the two libraries the game builds itself
# (libvorbis and stb_image), applies our patches from third_party/ and leaves them in DEST
# (build/third_party by default), where CMake finds them. Does nothing when they are there already.
#
# Both are built from source rather than taken from the installed packages because their released
# versions fail on damaged input (see the patches), and a game must survive any file in its data folder.
# The sources come from Debian's archive through apt itself, with a private copy of the system's list of
# sources turned into "deb-src" lines, so the system's apt configuration is left alone.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
dest=${1:-$root/build/third_party}
patches=$root/third_party
stamp=$dest/sources.stamp

# The stamp holds the patches it was made with: changed patches fetch and patch afresh.
wanted=$(cat "$patches"/*/*.patch | sha256sum | cut -d' ' -f1)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
    exit 0
fi

echo "Fetching the sources of libvorbis and stb_image into $dest"
rm -rf "$dest"
mkdir -p "$dest/apt/lists/partial" "$dest/apt/cache/archives/partial" "$dest/apt/sources" "$dest/src"

# deb lines become deb-src lines, in both formats of the list.
for list in /etc/apt/sources.list.d/*.sources; do
    [ -f "$list" ] || continue
    sed -n 's/^Types:.*\bdeb\b.*/Types: deb-src/;p' "$list" >"$dest/apt/sources/$(basename "$list")"
done
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] || continue
    sed -n 's/^deb \(.*\)/deb-src \1/p' "$list" >"$dest/apt/sources/$(basename "$list")"
done

apt=(apt-get -q
    -o "Dir::Etc::SourceList=/dev/null"
    -o "Dir::Etc::SourceParts=$dest/apt/sources"
    -o "Dir::State::Lists=$dest/apt/lists"
    -o "Dir::Cache=$dest/apt/cache"
    -o "APT::Sandbox::User=$(id -un)")
"${apt[@]}" update >"$dest/apt/update.log" 2>&1 || {
    cat "$dest/apt/update.log"
    exit 1
}
(cd "$dest/src" && "${apt[@]}" source libvorbis libstb >"$dest/apt/source.log" 2>&1) || {
    cat "$dest/apt/source.log"
    exit 1
}

link() { # link NAME GLOB: a fixed name for the unpacked folder, whatever its version
    local found
    found=$(find "$dest/src" -maxdepth 1 -mindepth 1 -type d -name "$2" | head -n1)
    [ -n "$found" ] || {
        echo "third_party.sh: no source folder $2 in $dest/src" >&2
        exit 1
    }
    ln -sfn "$found" "$dest/$1"
}
link libvorbis 'libvorbis-*'
link stb 'libstb-*'

for library in libvorbis stb; do
    for patch in "$patches/$library"/*.patch; do
        [ -f "$patch" ] || continue
        patch -d "$dest/$library/" -p1 --forward --batch <"$patch"
    done
done
echo "$wanted" >"$stamp"
