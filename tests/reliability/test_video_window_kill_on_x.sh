#!/usr/bin/env bash
# The real program under Xvfb and openbox plays a video at start (autoplay); the engine's video
# window is killed as xkill does it (`xdotool windowkill`: the X server cuts the connection that
# made the window). Only the video stops: the player's window stays and answers, Play opens the
# video again in a new window, which can be killed the same way, and the close saves the moved
# window's position and the playlist as usual. Run once as it is and once beside a CPU hog. The
# video window is titled with the entry's name and has the player's class and icon; F and a double click
# switch it to full screen, Escape leaves it.
set -euo pipefail
program=$1
artefacts=$2
mkdir -p "$artefacts"
source "$(dirname "$0")/../support/x11-session.sh"

x11_start
media="$x11_work/media"
mkdir -p "$media"
ffmpeg -loglevel error -f lavfi -i testsrc=size=160x120:rate=25:duration=60 -c:v mpeg4 "$media/clip.avi"

video_windows() { x11_visible_windows --classname '^org\.brovex\.Player$' || true; }

# Waits for the engine's video window; prints its id, or fails (in the caller, which must assign it).
wait_video_window() {
    local run=$1 id
    id=$(timeout 60 xdotool search --sync --onlyvisible --classname '^org\.brovex\.Player$' 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] || { echo "$run: no video window appeared" >&2; cat "$log" >&2; return 1; }
    echo "$id"
}

# Waits until the window's full-screen state is as asked (yes or no), or fails.
wait_full_screen() {
    local id=$1 wanted=$2 now
    for _ in $(seq 100); do
        now=no
        xprop -id "$id" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN && now=yes
        [ "$now" = "$wanted" ] && return 0
        sleep 0.1
    done
    echo "the video window's full screen is not $wanted after $3"
    exit 1
}

# The video window carries the entry's name, the player's id as its instance, and the class and
# icon of the player's own window, not the engine's; F and a double click switch full screen,
# Escape leaves it.
check_video_window() {
    local id=$1 title class
    title=$(LC_ALL=C.UTF-8 xprop -id "$id" _NET_WM_NAME)
    class=$(xprop -id "$id" WM_CLASS)
    echo "video window: $title; $class"
    [ "$title" = '_NET_WM_NAME(UTF8_STRING) = "clip.avi"' ] || { echo "the video window is not titled clip.avi"; exit 1; }
    [ "$class" = "$(xprop -id "$window" WM_CLASS | sed 's/= "[^"]*"/= "org.brovex.Player"/')" ] ||
        { echo "the video window's class is not the player's: $(xprop -id "$window" WM_CLASS)"; exit 1; }
    cmp <(xprop -id "$id" _NET_WM_ICON) <(xprop -id "$window" _NET_WM_ICON) >/dev/null ||
        { echo "the video window's icon is not the player's"; xprop -id "$id" _NET_WM_ICON | head -c 200; exit 1; }
    xdotool windowactivate --sync "$id"
    xdotool key f
    wait_full_screen "$id" yes "F"
    xdotool key Escape
    wait_full_screen "$id" no "Escape"
    xdotool mousemove --window "$id" 40 40 click --repeat 2 --delay 60 1
    wait_full_screen "$id" yes "a double click"
    xdotool key f
    wait_full_screen "$id" no "F again"
    echo "F and a double click switch full screen, Escape leaves it"
}

# Starts the player and finds its window. The caption may already name the playing video when the
# window is first seen: the window is not found by it.
start_player() {
    "$program" >"$log" 2>&1 &
    player=$!
    x11_pids+=("$player")
    x11_find_main_window "$log"
}

# Kills the video window's connection and waits until the window is gone and the player has
# reported the cut, or has ended; the player must still run, with its window mapped.
kill_video_window() {
    local run=$1 id=$2 cuts
    cuts=$(grep -c "connection to the X server was cut" "$log" || true)
    xdotool windowkill "$id"
    for _ in $(seq 300); do
        kill -0 "$player" 2>/dev/null || break
        [ "$(grep -c "connection to the X server was cut" "$log" || true)" -gt "$cuts" ] && [ -z "$(video_windows)" ] && break
        sleep 0.1
    done
    kill -0 "$player" 2>/dev/null || { echo "$run: the player ended when its video window was killed"; cat "$log"; exit 1; }
    [ -z "$(video_windows)" ] || { echo "$run: the video window is still there"; exit 1; }
    xwininfo -id "$window" | grep -q "Map State: IsViewable" || { echo "$run: the player's window is gone"; exit 1; }
    echo "$run: video window $id killed; the player runs on"
}

run() {
    local run=$1 status=0 corner=""
    export XDG_CONFIG_HOME="$x11_work/config-$run"
    local settings="$XDG_CONFIG_HOME/brovex-player"
    mkdir -p "$settings"
    chmod 700 "$XDG_CONFIG_HOME" "$settings"
    printf '[MP]\r\nautoplay=1\r\n' >"$settings/mpsett.ini"
    # The comment goes at the close: the playlist is written anew, with the full path.
    printf '#EXTM3U\n%s\n' "$media/clip.avi" >"$settings/mptemp.m3u"

    log="$x11_work/player-$run.log"
    start_player
    local first
    first=$(wait_video_window "$run")
    [ "$run" != plain ] || check_video_window "$first"
    kill_video_window "$run" "$first"

    # Play, as the user presses it, opens the video again in a new window on a new connection.
    xdotool windowactivate --sync "$window"
    xdotool key ctrl+p
    local second
    second=$(wait_video_window "$run")
    import -window root "$artefacts/video_window_kill_${run}_replayed.png"
    kill_video_window "$run" "$second"

    # The window is moved, as a user drags it; the close must save the new place.
    xdotool windowmove "$window" 250 180
    for _ in $(seq 100); do
        corner=$(x11_frame_corner "$window")
        [ -n "$corner" ] && [ "$corner" != "0 0" ] && break
        sleep 0.1
    done
    read -r left top <<<"$corner"
    kill -TERM "$player"
    for _ in $(seq 300); do kill -0 "$player" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$player" 2>/dev/null && { echo "$run: the player did not end at SIGTERM"; exit 1; }
    wait "$player" || status=$?
    [ "$status" = 0 ] || { echo "$run: the player ended with status $status"; cat "$log"; exit 1; }

    cmp <(printf '%s\r\n' "$media/clip.avi") "$settings/mptemp.m3u" ||
        { echo "$run: the playlist was not saved"; od -c "$settings/mptemp.m3u"; exit 1; }
    grep -qix "left=$left"$'\r' "$settings/mpsett.ini" && grep -qix "top=$top"$'\r' "$settings/mpsett.ini" ||
        { echo "$run: the position $left,$top was not saved"; cat "$settings/mpsett.ini"; exit 1; }
    echo "$run: closed with status 0; playlist and position $left,$top saved"
}

run plain

sh -c 'while :; do :; done' &
x11_pids+=($!)
run cpu-hog
