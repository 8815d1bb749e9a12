#!/usr/bin/env bash
# The Debian package, built by CPack from the build as `make deb` builds it: it holds the program,
# the desktop entry, the metainfo, the icons, and the copyright and changelog Debian asks for; its
# dependencies were computed from the program's libraries (Qt, libjpeg) with libmpv named; lintian
# finds no error in it; the program unpacked from it runs.
set -euo pipefail
artefacts=$2
build=$(dirname "$artefacts")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
package=$(ls "$work"/brovex-player_*_*.deb)
echo "built $(basename "$package")"
dpkg-deb -c "$package" | awk '{print $1, $NF}' >"$work/contents"

expect() {
    grep -qxF -- "$1" "$work/contents" || { cat "$work/contents"; fail "the package lacks $1"; }
}
expect '-rwxr-xr-x ./usr/bin/brovex-player'
expect '-rw-r--r-- ./usr/share/applications/org.brovex.Player.desktop'
expect '-rw-r--r-- ./usr/share/metainfo/org.brovex.Player.metainfo.xml'
for size in 16 22 24 32 48 64 128 256; do
    expect "-rw-r--r-- ./usr/share/icons/hicolor/${size}x$size/apps/org.brovex.Player.png"
done
expect '-rw-r--r-- ./usr/share/doc/brovex-player/copyright'
expect '-rw-r--r-- ./usr/share/doc/brovex-player/changelog.gz'
echo "contents: program, desktop entry, metainfo, icons 16 to 256, copyright, changelog"

# Errors fail; warnings and notes are shown for what they are.
lintian --fail-on error --no-tag-display-limit "$package" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian found errors"; }
echo "lintian: no errors ($(grep -c '^W:' "$work/lintian.log" || true) warnings)"

depends=$(dpkg-deb -f "$package" Depends)
echo "Depends: $depends"
for needed in libmpv2 libfluidsynth3 libavformat59 libqt6widgets6 libqt6dbus6 libjpeg62-turbo libc6; do
    grep -q "\b$needed\b" <<<"$depends" || fail "the package does not depend on $needed"
done

dpkg-deb -x "$package" "$work/unpacked"
"$work/unpacked/usr/bin/brovex-player" --version | grep -q '^brovex-player [0-9]' || fail "the packaged program does not run"
echo "the packaged program runs"
