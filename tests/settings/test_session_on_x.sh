#!/usr/bin/env bash
# What a desktop session asks of the program, from a real session manager of the X session
# protocol (xsmp_session_manager) under Xvfb and openbox:
#   1. A checkpoint, while the session goes on, asks the program to save its state: it answers, and
#      its window stays open. (Taking that request for the session's end closed the window.)
#   2. Logout asks the same, then tells the program to die: it saves the window's new position
#      and its playlist as at any close, and ends with status 0.
# Run once as it is and once beside a CPU hog.
set -euo pipefail
program=$1
artefacts=$2
mkdir -p "$artefacts"
source "$(dirname "$0")/../support/x11-session.sh"
manager="$(dirname "$program")/xsmp_session_manager"

x11_start
x11_settings_folder
touch "$x11_work/song.mp3"
# No authentication data of the user's is read or written.
export ICEAUTHORITY="$x11_work/iceauthority"

# The manager reads its commands from a pipe the script holds open, and writes its events to a file.
mkfifo "$x11_work/commands"
"$manager" <"$x11_work/commands" >"$x11_work/events" 2>&1 &
x11_pids+=($!)
exec 3>"$x11_work/commands"
for _ in $(seq 50); do grep -q '^SESSION_MANAGER=' "$x11_work/events" && break; sleep 0.1; done
SESSION_MANAGER=$(sed -n 's/^SESSION_MANAGER=//p' "$x11_work/events")
[ -n "$SESSION_MANAGER" ] || { echo "the session manager did not start:"; cat "$x11_work/events"; exit 1; }
export SESSION_MANAGER

# Waits until the manager has reported the event that many times in all.
wait_for_event() {
    local event=$1 count=$2
    for _ in $(seq 200); do
        [ "$(grep -c "^$event" "$x11_work/events" || true)" -ge "$count" ] && return 0
        sleep 0.1
    done
    echo "the session manager did not report \"$event\" $count times:"
    cat "$x11_work/events"
    exit 1
}

# Each run's events follow those of the runs before it.
scenario() {
    local run=$1 registered saved status=0 left top
    registered=$(grep -c '^registered' "$x11_work/events" || true)
    saved=$(grep -c '^save-yourself-done' "$x11_work/events" || true)
    printf '[Form]\r\nleft=100\r\ntop=50\r\n' >"$settings/mpsett.ini"
    printf '%s\r\n' "$x11_work/song.mp3" >"$settings/mptemp.m3u"
    x11_start_player "$program" "$x11_work/player-$run.log"
    wait_for_event registered $((registered + 1))

    echo checkpoint >&3
    wait_for_event save-yourself-done $((saved + 1))
    sleep 1
    kill -0 "$player" 2>/dev/null || { echo "$run: the player ended at a checkpoint"; cat "$x11_work/player-$run.log"; exit 1; }
    xwininfo -id "$window" | grep -q 'Map State: IsViewable' || { echo "$run: the window closed at a checkpoint"; exit 1; }
    echo "$run: a checkpoint leaves the player running"

    xdotool windowmove "$window" 300 200
    sleep 1
    read -r left top < <(x11_frame_corner "$window")
    echo logout >&3
    wait_for_event save-yourself-done $((saved + 2))
    for _ in $(seq 200); do kill -0 "$player" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$player" 2>/dev/null && { echo "$run: the player did not end at logout"; exit 1; }
    wait "$player" || status=$?
    [ "$status" = 0 ] || { echo "$run: the player ended with status $status"; cat "$x11_work/player-$run.log"; exit 1; }
    cp "$settings/mpsett.ini" "$artefacts/session_${run}_mpsett.ini"
    grep -qx "left=$left"$'\r' "$settings/mpsett.ini" && grep -qx "top=$top"$'\r' "$settings/mpsett.ini" ||
        { echo "$run: the position $left,$top was not saved at logout:"; cat "$settings/mpsett.ini"; exit 1; }
    printf '%s\r\n' "$x11_work/song.mp3" | cmp - "$settings/mptemp.m3u" ||
        { echo "$run: the playlist was not kept at logout"; exit 1; }
    echo "$run: logout saves the position $left,$top and the playlist, and ends the player with status 0"
}

scenario plain
sh -c 'while :; do :; done' &
x11_pids+=($!)
scenario cpu_hog
