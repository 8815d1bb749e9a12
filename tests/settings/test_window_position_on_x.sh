#!/usr/bin/env bash
# The window's saved position on a real X server (1920 x 1080) with openbox, on a loaded machine
# (two CPU hogs beside it). Runs that the user does not move the window in write back exactly the
# left and top they read, however early they are closed (0 to 1 s after the window appears,
# while openbox is still framing and placing it).
# A first run on an empty settings folder and the run after it keep the frame at (0,0). A saved
# corner that leaves the title bar above the screen comes back onto it, and is kept as read.
set -euo pipefail
program=$1
artefacts=$2
mkdir -p "$artefacts"
source "$(dirname "$0")/../support/x11-session.sh"

x11_start 1920x1080
x11_settings_folder
for _ in 1 2; do
    yes >/dev/null &
    x11_pids+=($!)
done

saved_position() {
    sed -n "s/^left=\([^\r]*\)\r*$/\1/p; s/^top=\([^\r]*\)\r*$/\1/p" "$settings/mpsett.ini" | tr '\n' ' ' | sed 's/ $//'
}

# Waits for the player to end by itself; fails when it does not, or not with status 0.
expect_exit() {
    local run=$1 status=0
    for _ in $(seq 300); do kill -0 "$player" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$player" 2>/dev/null && { echo "$run: the player did not end"; exit 1; }
    wait "$player" || status=$?
    [ "$status" = 0 ] || { echo "$run: the player ended with status $status"; cat "$x11_work/player.log"; exit 1; }
}

# Starts the player and closes it through openbox the given time after its window has appeared,
# while openbox may still be framing and placing it.
start_and_close_after() {
    local delay=$1
    x11_start_player "$program" "$x11_work/player.log"
    sleep "$delay"
    wmctrl -i -c "$window"
    expect_exit "close after $delay s"
}

# Starts the player and waits until its frame's corner is at the given place; closes it through
# the window manager.
start_and_expect_frame_at() {
    local corner=$1 name=$2 now=""
    x11_start_player "$program" "$x11_work/player.log"
    now=$(x11_wait_frame_at "$window" "$corner")
    import -window root "$artefacts/window_position_$name.png"
    echo "$name: frame at ${now:-nowhere}, client area at $(x11_client_geometry "$window")"
    [ "$now" = "$corner" ] || { echo "$name: the frame is not at $corner"; exit 1; }
    wmctrl -i -c "$window"
    expect_exit "$name"
}

failed=0

# Early closes: the saved place never walks.
printf '[Form]\r\nleft=100\r\ntop=50\r\n' >"$settings/mpsett.ini"
for delay in 0 0.1 0.2 0.3 0.4 0.6 0.7 0.8 1.0 0.05; do
    start_and_close_after "$delay"
    now=$(saved_position)
    echo "  saved: $now"
    [ "$now" = "100 50" ] || { echo "the saved position changed to $now"; failed=1; }
done

# A first run at (0,0) and the run after it.
rm -f "$settings/mpsett.ini"
for run in first-run second-run; do
    start_and_expect_frame_at "0 0" "$run"
    now=$(saved_position)
    echo "  saved: $now"
    [ "$now" = "0 0" ] || { echo "$run: saved $now for a window left at 0,0"; failed=1; }
done

# A title bar above the screen comes back onto the screen; the values read stay.
printf '[Form]\r\nleft=-1\r\ntop=-20\r\n' >"$settings/mpsett.ini"
start_and_expect_frame_at "0 0" off-screen
now=$(saved_position)
echo "  saved: $now"
[ "$now" = "-1 -20" ] || { echo "off-screen: saved $now, not the values read"; failed=1; }

# A window manager that frames the window only after the restore placed it: openbox is held
# stopped from the player's start until the window asked for its place, then resumed. The frame
# still comes to the saved corner (not a frame's width and title bar up and to the left of it).
printf '[Form]\r\nleft=100\r\ntop=50\r\n' >"$settings/mpsett.ini"
kill -STOP "$x11_openbox"
"$program" >"$x11_work/player.log" 2>&1 &
player=$!
x11_pids+=("$player")
for _ in $(seq 300); do
    window=$(xdotool search --pid "$player" --classname brovex-player 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && xprop -id "$window" WM_NORMAL_HINTS 2>/dev/null | grep -q 'location: 100, 50' && break
    window=""
    sleep 0.1
done
kill -CONT "$x11_openbox"
[ -n "$window" ] || { echo "late framing: the window never asked for its place"; cat "$x11_work/player.log"; exit 1; }
now=$(x11_wait_frame_at "$window" "100 50")
echo "late framing: frame at ${now:-nowhere}, client area at $(x11_client_geometry "$window")"
[ "$now" = "100 50" ] || { echo "late framing: the frame is not at 100 50"; failed=1; }
wmctrl -i -c "$window"
expect_exit "late framing"

exit "$failed"
