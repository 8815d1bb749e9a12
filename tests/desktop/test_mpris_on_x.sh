#!/usr/bin/env bash
# The real program as the desktop's media controls drive it: on Xvfb with openbox, a private
# session bus (dbus-run-session) and a PulseAudio null sink for its sound, with a CPU hog beside
# it. playerctl finds the player and drives it (play-pause, next, position, loop, shuffle, volume);
# each request shows in the window (its caption, the play-order switch) and back in playerctl
# (status, metadata with the title and length from the file's tags); a file opened over D-Bus
# replaces the playlist. The media keys, typed to the
# focused window, act as its buttons. Quit over D-Bus closes the window as its close button does:
# the settings file then holds the modes set over D-Bus.
set -euo pipefail
program=$1
artefacts=$2
mkdir -p "$artefacts"

# Everything below runs on a bus of its own, which ends with the script.
if [ -z "${MPRIS_TEST_PRIVATE_BUS:-}" ]; then
    MPRIS_TEST_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/../support/x11-session.sh"

fail() {
    echo "FAIL: $*"
    import -window root "$artefacts/mpris_failure.png" 2>/dev/null || true
    cat "$x11_work/player.log" 2>/dev/null || true
    exit 1
}

# Waits until a command's output equals the expected text; fails with what it said last.
expect() {
    local what=$1 expected=$2 actual=""
    shift 2
    for _ in $(seq 100); do
        actual=$("$@" 2>&1 || true)
        [ "$actual" = "$expected" ] && { echo "ok: $what: $actual"; return 0; }
        sleep 0.1
    done
    fail "$what: '$actual', expected '$expected'"
}

# Waits until the window's caption contains the text (the ticker types the track's name out).
expect_caption() {
    local text=$1 caption=""
    for _ in $(seq 150); do
        caption=$(xdotool getwindowname "$window" 2>/dev/null || true)
        [[ "$caption" == *"$text"* ]] && { echo "ok: caption '$caption'"; return 0; }
        sleep 0.1
    done
    fail "the caption '$caption' never showed '$text'"
}

ctl() { playerctl --player=brovex "$@"; }

# The play-order switch's picture (7,379, 25x13 in the client area), as the screen shows it.
order_switch_pixels() {
    local x y
    read -r x y _ _ < <(x11_client_geometry "$window")
    import -window root -crop "25x13+$((x + 7))+$((y + 379))" +repage "$1"
}

x11_start
export XDG_CONFIG_HOME="$x11_work/config"
export XDG_RUNTIME_DIR="$x11_work/runtime"
mkdir -p "$XDG_CONFIG_HOME/brovex-player" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_CONFIG_HOME" "$XDG_CONFIG_HOME/brovex-player" "$XDG_RUNTIME_DIR"

x11_start_null_sink ci

# A busy machine: one process takes a core for the whole run.
sha1sum /dev/zero &
x11_pids+=($!)

music="$x11_work/music"
mkdir -p "$music"
tone() {
    ffmpeg -loglevel error -f lavfi -i "sine=frequency=$2:duration=30" "${@:3}" "$music/$1"
}
tone first.mp3 440 -metadata title="Первая песня" -metadata artist="Brovex Band" -metadata album="Тесты"
tone second.mp3 660 -metadata title="Second song"
printf '%s\r\n' "$music/first.mp3" "$music/second.mp3" >"$XDG_CONFIG_HOME/brovex-player/mptemp.m3u"

x11_start_player "$program" "$x11_work/player.log"
expect "listed by playerctl" brovex playerctl --list-all
expect "status before play" Stopped ctl status
order_switch_pixels "$x11_work/order-before.png"

ctl play-pause
expect "status after play-pause" Playing ctl status
expect "title from the tags" "Первая песня" ctl metadata xesam:title
expect "artist from the tags" "Brovex Band" ctl metadata xesam:artist
expect "album from the tags" "Тесты" ctl metadata xesam:album
length=$(ctl metadata mpris:length)
[ "$length" -ge 29900000 ] && [ "$length" -le 30100000 ] || fail "length $length µs, expected 30 s"
echo "ok: length $length µs"
expect "the track's url" "file://$music/first.mp3" ctl metadata xesam:url
expect_caption "first.mp3"

ctl play-pause
expect "status after a second play-pause" Paused ctl status
ctl play-pause
expect "status after a third play-pause" Playing ctl status

ctl next
expect "title after next" "Second song" ctl metadata xesam:title
expect "track id after next" "'/org/brovex/Player/Track/1'" ctl metadata mpris:trackid
expect_caption "second.mp3"

# The engine lands on an MP3 frame's start (26 ms apart), which may be just before the time asked.
ctl position 10
position=$(ctl position)
awk -v p="$position" 'BEGIN { exit !(p >= 9.9 && p < 14) }' || fail "position $position after 'position 10'"
echo "ok: position $position"
ctl position 5-
position=$(ctl position)
awk -v p="$position" 'BEGIN { exit !(p >= 4.9 && p < 9) }' || fail "position $position after 'position 5-'"
echo "ok: position $position after a seek back"

# The media keys, typed to the focused window.
xdotool windowactivate --sync "$window"
xdotool key XF86AudioNext
expect "title after the Next key" "Первая песня" ctl metadata xesam:title
expect_caption "first.mp3"
xdotool key XF86AudioPause
expect "status after the Pause key" Paused ctl status
xdotool key XF86AudioPlay
expect "status after the Play key" Playing ctl status
xdotool key XF86AudioStop
expect "status after the Stop key" Stopped ctl status
expect_caption "Brovex Player"
ctl play
expect "status after play" Playing ctl status

ctl loop Track
expect "loop status" Track ctl loop
ctl shuffle On
expect "shuffle" On ctl shuffle
ctl volume 0.5
expect "volume" 0.500008 ctl volume
ctl volume 7
expect "volume asked for 7" 1.000000 ctl volume

# Bad requests are refused and change nothing.
if dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.brovex /org/mpris/MediaPlayer2 \
    org.mpris.MediaPlayer2.Player.OpenUri string:"http://example.com/a.mp3" >"$x11_work/openuri.log" 2>&1; then
    fail "OpenUri of an http:// URI was accepted"
fi
grep -q "InvalidArgs" "$x11_work/openuri.log" || fail "OpenUri of http:// answered: $(cat "$x11_work/openuri.log")"
echo "ok: OpenUri of http:// refused: $(tail -n 1 "$x11_work/openuri.log")"
expect "title after a refused OpenUri" "Первая песня" ctl metadata xesam:title

# Open over D-Bus while a track plays: the file is added at the end, and the track plays on.
ctl open "file://$music/second.mp3"
expect "title after open" "Первая песня" ctl metadata xesam:title
expect "track id after open" "'/org/brovex/Player/Track/0'" ctl metadata mpris:trackid
expect "status after open" Playing ctl status

# The window shows the random order: its switch shows another picture than before.
order_switch_pixels "$x11_work/order-after.png"
import -window root "$artefacts/mpris_on_x.png"
if cmp -s <(convert "$x11_work/order-before.png" rgb:-) <(convert "$x11_work/order-after.png" rgb:-); then
    fail "the play-order switch looks as before 'shuffle On'"
fi
echo "ok: the play-order switch shows the random order"

dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.brovex /org/mpris/MediaPlayer2 \
    org.mpris.MediaPlayer2.Quit >/dev/null
status=0
for _ in $(seq 200); do kill -0 "$player" 2>/dev/null || break; sleep 0.1; done
kill -0 "$player" 2>/dev/null && fail "the player did not end after Quit"
wait "$player" || status=$?
[ "$status" = 0 ] || fail "the player ended with status $status"
settings="$XDG_CONFIG_HOME/brovex-player/mpsett.ini"
cp "$settings" "$artefacts/mpris_mpsett.ini"
grep -qx 'povtor=1' <(tr -d '\r' <"$settings") || fail "the settings do not hold repeat-track: $(cat "$settings")"
grep -qx 'random=1' <(tr -d '\r' <"$settings") || fail "the settings do not hold random order: $(cat "$settings")"
printf '%s\r\n' "$music/first.mp3" "$music/second.mp3" "$music/second.mp3" | cmp - "$XDG_CONFIG_HOME/brovex-player/mptemp.m3u" ||
    fail "the saved playlist does not end with the opened file: $(cat "$XDG_CONFIG_HOME/brovex-player/mptemp.m3u")"
echo "ok: Quit saved the modes set over D-Bus and the playlist with the opened file"
if grep -q "Cannot\|Не удаётся" "$x11_work/player.log"; then fail "the player reported an error"; fi
echo "all MPRIS and media-key checks passed"
