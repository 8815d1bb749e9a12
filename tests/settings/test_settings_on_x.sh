#!/usr/bin/env bash
# The real program under Xvfb and openbox, started on a prepared settings folder (a settings file
# with blanks, hex and a foreign key; a last-run playlist with comments, relative and absolute
# lines, mixed line ends and missing files). It is closed once through the window manager's close
# request, once through SIGTERM and once through SIGHUP (its terminal closed); once more, SIGTERM
# comes while an error box waits for a click at start, and ends the program all the same. After
# each run the settings file and the last-run playlist are
# compared byte for byte with what they must be, and the window's frame with the saved position.
set -euo pipefail
program=$1
artefacts=$2
mkdir -p "$artefacts"
source "$(dirname "$0")/../support/x11-session.sh"

x11_start
x11_settings_folder
music="$x11_work/music"
mkdir -p "$settings/sub" "$music"
touch "$settings/near.mp3" "$settings/sub/deeper.ogg" "$music/far away.wav" "$music/Кино.mp3"
expected="$x11_work/expected"
mkdir -p "$expected"

# Starts the player and waits until its window's frame stands at the given corner; leaves the pid
# in $player and the window id in $window.
start_player() {
    local corner=$1 run=$2 now=""
    x11_start_player "$program" "$x11_work/player-$run.log"
    now=$(x11_wait_frame_at "$window" "$corner")
    echo "$run: frame at ${now:-nowhere}, client area at $(x11_client_geometry "$window")"
    [ "$now" = "$corner" ] || { echo "$run: the frame is not at the saved position $corner"; exit 1; }
    import -window root "$artefacts/settings_$run.png"
}

# Moves the window's frame to the given corner, as a user drags it, and waits until the window
# manager has put it there: on a busy machine that may take more than a moment, and a corner read
# before would not be the one the program saves. The move names north-west gravity: with the
# window's own (which Qt changes as it places the window) the point would be the frame's corner
# at one run and the client area's at another. Sets $left and $top to the frame's new corner.
move_window_to() {
    local corner="$1 $2" run=$3 now=""
    wmctrl -i -r "$window" -e "1,$1,$2,-1,-1"
    now=$(x11_wait_frame_at "$window" "$corner")
    echo "$run: moved; frame at ${now:-nowhere}, client area at $(x11_client_geometry "$window")"
    [ "$now" = "$corner" ] || { echo "$run: the frame did not come to $corner"; exit 1; }
    read -r left top <<<"$now"
}

# Waits for the player to end by itself; fails when it does not, or not with status 0.
expect_exit() {
    local run=$1 status=0
    for _ in $(seq 200); do kill -0 "$player" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$player" 2>/dev/null && { echo "$run: the player did not end"; exit 1; }
    wait "$player" || status=$?
    [ "$status" = 0 ] || { echo "$run: the player ended with status $status"; cat "$x11_work/player-$run.log"; exit 1; }
}

compare() {
    local run=$1 name
    for name in mpsett.ini mptemp.m3u; do
        cp "$settings/$name" "$artefacts/settings_${run}_$name"
        cmp "$expected/$name" "$settings/$name" ||
            { echo "$run: $name differs"; diff <(od -c "$expected/$name") <(od -c "$settings/$name") || true; exit 1; }
    done
    echo "$run: mpsett.ini and mptemp.m3u as expected"
}

# Run 1: closed by the window manager. Values are written back in their plain form, in place;
# the missing key is appended; the playlist shows the entries that exist and keeps, in their
# places, those whose files are not there; all as full paths.
printf '; kept as it is\r\n[form]\r\nLeft = 0x78\r\ntop=90\r\n[MP]\r\nrandom=2\r\npovtor = 10\r\nlist=$1\r\nvolume=7\r\n' \
    >"$settings/mpsett.ini"
printf '#EXTM3U\r\n#EXTINF:1,near\r\nnear.mp3\r\nsub/deeper.ogg\n%s\rmissing.mp3\r\n%s\r\n\r\n%s\r\n' \
    "$music/far away.wav" "$music/gone.mp3" "$music/Кино.mp3" >"$settings/mptemp.m3u"
printf '; kept as it is\r\n[form]\r\nLeft=120\r\ntop=90\r\n[MP]\r\nrandom=1\r\npovtor=10\r\nlist=1\r\nvolume=7\r\nautoplay=0\r\n[Brovex]\r\nvolume=65535\r\n' \
    >"$expected/mpsett.ini"
printf '%s\r\n' "$settings/near.mp3" "$settings/sub/deeper.ogg" "$music/far away.wav" "$settings/missing.mp3" \
    "$music/gone.mp3" "$music/Кино.mp3" >"$expected/mptemp.m3u"

start_player "120 90" wm-close
wmctrl -i -c "$window"
expect_exit wm-close
compare wm-close

# Run 2: on the files of run 1 with another repeat mode; the window is moved, as a user drags
# it, and the program is ended by SIGTERM: the frame's new corner is saved.
sed -i 's/^povtor=10/povtor=1/' "$settings/mpsett.ini"
start_player "120 90" sigterm
move_window_to 299 180 sigterm
sed -i "s/^povtor=10/povtor=1/; s/^Left=120/Left=$left/; s/^top=90/top=$top/" "$expected/mpsett.ini"
kill -TERM "$player"
expect_exit sigterm
compare sigterm

# Run 3: SIGHUP, as when the terminal the player was started from is closed: saved as for SIGTERM.
start_player "$left $top" sighup
move_window_to 200 150 sighup
sed -i "s/^Left=.*\r$/Left=$left\r/; s/^top=.*\r$/top=$top\r/" "$expected/mpsett.ini"
kill -HUP "$player"
expect_exit sighup
compare sighup

# Run 4: a folder stands where the settings file should be. At start an error box says it was
# moved aside and waits for a click; SIGTERM closes the box and the program, and the close writes
# a new settings file (the defaults) and the playlist.
mv "$settings/mpsett.ini" "$x11_work/mpsett.ini.run3"
mkdir "$settings/mpsett.ini"
x11_start_player "$program" "$x11_work/player-box.log"
box=$(x11_wait_window '^Медиа плеер$')
[ -n "$box" ] || { echo "box: no error box at start"; cat "$x11_work/player-box.log"; exit 1; }
import -window root "$artefacts/settings_box.png"
kill -TERM "$player"
expect_exit box
[ -f "$settings/mpsett.ini" ] || { echo "box: no new settings file was written"; exit 1; }
ls -d "$settings"/mpsett.ini.unreadable-* >/dev/null || { echo "box: the folder was not kept aside"; exit 1; }
cmp "$expected/mptemp.m3u" "$settings/mptemp.m3u" || { echo "box: the playlist was not saved"; exit 1; }
echo "box: SIGTERM ended the program with the box open; settings written anew, playlist saved"
