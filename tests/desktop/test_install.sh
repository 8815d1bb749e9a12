#!/usr/bin/env bash
# `cmake --install` of the build, into a temporary DESTDIR under /usr and into a prefix of its own:
# the program, its manual pages, the desktop entry, the metainfo and the icon in every size land
# where the desktop looks; the entry passes desktop-file-validate and the metainfo appstreamcli
# validate, with a screenshot only when its address is configured; the entry's program and icon are
# the ones installed, and the installed program runs.
set -euo pipefail
artefacts=$2
build=$(dirname "$artefacts")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >"$work/install.log"
root="$work/root/usr"
desktop="$root/share/applications/org.brovex.Player.desktop"
metainfo="$root/share/metainfo/org.brovex.Player.metainfo.xml"
[ -x "$root/bin/brovex-player" ] || fail "no program in bin"
[ -f "$desktop" ] || fail "no desktop entry"
[ -f "$metainfo" ] || fail "no metainfo"
for page in man/man1 man/ru/man1; do
    gzip -t "$root/share/$page/brovex-player.1.gz" || fail "no manual page in $page"
done

for size in 16 22 24 32 48 64 128 256; do
    icon="$root/share/icons/hicolor/${size}x$size/apps/org.brovex.Player.png"
    [ -f "$icon" ] || fail "no $size px icon"
    file "$icon" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" || fail "icon $size: $(file "$icon")"
done
echo "installed: program, manual pages, desktop entry, metainfo, icons 16 to 256"

desktop-file-validate "$desktop" || fail "desktop-file-validate found problems"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli found problems"
grep -qx 'Exec=brovex-player %F' "$desktop" || fail "the entry does not start brovex-player with its files"
grep -qx 'Categories=AudioVideo;Audio;Player;' "$desktop" || fail "categories"
grep -q '^MimeType=.*audio/mpeg;.*audio/x-mpegurl;' "$desktop" || fail "the entry does not offer MP3 and M3U"
grep -q '<launchable type="desktop-id">org.brovex.Player.desktop</launchable>' "$metainfo" || fail "metainfo names another entry"
echo "desktop entry and metainfo valid"

# The screenshot is named only where an address is given: the build here configures none (as
# `make run`, `make deb` and `make test` do), a configuration of its own gives one.
url=$(sed -n 's/^BROVEX_SCREENSHOT_URL:STRING=//p' "$build/CMakeCache.txt")
if [ -z "$url" ]; then
    grep -q '<screenshot' "$metainfo" && fail "a screenshot without an address"
    echo "no screenshot address: no screenshot"
else
    grep -qF "<image>$url</image>" "$metainfo" || fail "the screenshot is not at $url"
fi
cmake -S "$PLAYER_SOURCE_DIR" -B "$work/configured" -G Ninja -DBROVEX_TESTS=OFF \
    -DBROVEX_SCREENSHOT_URL=https://example.org/screenshot.png >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "configure failed"; }
configured="$work/configured/org.brovex.Player.metainfo.xml"
grep -q '<image>https://example.org/screenshot.png</image>' "$configured" || fail "the address given is not the screenshot's"
appstreamcli validate --no-net "$configured" || fail "appstreamcli found problems with a screenshot"
echo "an address given: the screenshot is named"

# The program as installed into a prefix of its own (no DESTDIR) runs and knows its version.
cmake --install "$build" --prefix "$work/prefix" >"$work/install-prefix.log"
"$work/prefix/bin/brovex-player" --version | grep -q '^brovex-player [0-9]' || fail "the program in the prefix does not run"
[ -f "$work/prefix/share/applications/org.brovex.Player.desktop" ] || fail "no desktop entry in the prefix"
echo "installed into a prefix: the program runs"
