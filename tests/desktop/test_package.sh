#!/usr/bin/env bash
# The Debian package, built by CPack from the build as `make deb` builds it: it holds the program,
# its manual page in English and Russian, the desktop entry, the metainfo, the icons, and the
# copyright and changelog Debian asks for; its dependencies were computed from the program's
# libraries (Qt, libjpeg) with libmpv named; lintian, pedantic, finds nothing in it that the
# package's overrides do not explain; the program in it carries Debian's hardening and none of the
# sections Debian's packaging strips; the program unpacked from it runs.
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
expect '-rw-r--r-- ./usr/share/man/man1/brovex-player.1.gz'
expect '-rw-r--r-- ./usr/share/man/ru/man1/brovex-player.1.gz'
echo "contents: program, manual pages, desktop entry, metainfo, icons 16 to 256, copyright, changelog"

# Every tag, down to the pedantic ones, fails unless an override in the package explains it; the
# overridden ones are listed.
lintian -I --pedantic --show-overrides --fail-on error,warning,info,pedantic --tag-display-limit 0 \
    "$package" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian found problems"; }
cat "$work/lintian.log"
echo "lintian --pedantic: nothing unexplained"

dpkg-deb -x "$package" "$work/unpacked"
program="$work/unpacked/usr/bin/brovex-player"

# Overrides only with a reason: each line that overrides a tag follows a comment.
overrides="$work/unpacked/usr/share/lintian/overrides/brovex-player"
if [ -f "$overrides" ]; then
    awk '/^#/ { reason = 1; next } /^[^[:space:]]/ && !reason { print; bad = 1 } { reason = 0 } END { exit bad }' \
        "$overrides" || fail "an override above without a reason"
fi

# hardening-check exits non-zero if any protection it knows is missing. The program is marked for
# control flow protection only if every object linked into it is, and Debian 12's C library start
# files are not: that mark is not asked for; that the program's own code is built for it is seen in
# the build's unstripped program, whose main begins with the marker instruction.
hardening-check --nocfprotection "$program" || fail "the program lacks a protection"
objdump -d --disassemble=main "$1" | grep -A1 '<main>:' | grep -q endbr64 || fail "the program's code is not built with -fcf-protection"
readelf -S -W "$program" | grep -E '\.comment|[[:space:]]\.note[[:space:]]' && fail "the program keeps .comment or .note"
echo "the program is hardened and stripped as Debian strips"

depends=$(dpkg-deb -f "$package" Depends)
echo "Depends: $depends"
for needed in libmpv2 libfluidsynth3 libavformat59 libqt6widgets6 libqt6dbus6 libjpeg62-turbo libc6; do
    grep -q "\b$needed\b" <<<"$depends" || fail "the package does not depend on $needed"
done

"$program" --version | grep -q '^brovex-player [0-9]' || fail "the packaged program does not run"
echo "the packaged program runs"
