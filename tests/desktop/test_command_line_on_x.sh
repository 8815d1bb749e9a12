#!/usr/bin/env bash
# The real program on Xvfb and openbox, with a private session bus and a PulseAudio null sink:
# a bad option ends with status 2 and no window; a file given plays; a second launch with
# --enqueue hands its file to the first window and ends; a second launch without files leaves one
# window; a launch with another settings folder and one beside a player that does not answer
# (given up on after 2 s) open windows of their own. Then the same hand-over without
# a session bus, through the local socket, also after a player was killed and left its socket.
set -euo pipefail
if [ -z "${COMMAND_LINE_TEST_ON_BUS:-}" ]; then
    COMMAND_LINE_TEST_ON_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
program=$1
artefacts=$2
mkdir -p "$artefacts"
source "$(dirname "$0")/../support/x11-session.sh"

x11_start
x11_settings_folder
music="$x11_work/Музыка"
mkdir -p "$music"
ffmpeg -v error -f lavfi -i sine=frequency=440:duration=60 "$music/first.mp3"
ffmpeg -v error -f lavfi -i sine=frequency=660:duration=60 "$music/second one.mp3"

x11_start_null_sink ci

fail() { echo "$*"; for log in "$x11_work"/*.log; do echo "--- $log"; cat "$log"; done; exit 1; }

# The number of the player's visible top-level windows (its message boxes included).
player_windows() { x11_visible_windows --class brovex-player | grep -c . || true; }

# Waits for a condition (a command) for up to a minute.
wait_for() {
    for _ in $(seq 600); do "$@" && return 0; sleep 0.1; done
    return 1
}

# Starts the player with arguments, in the given folder, and waits for its window; sets $player.
# Its caption types out the playing title, so the window is found by the process.
start_player() {
    local folder=$1 log=$2
    shift 2
    (cd "$folder" && exec "$program" "$@") >"$log" 2>&1 &
    player=$!
    x11_pids+=("$player")
    wait_for has_window "$player" ||
        fail "the player's window never appeared; the player: $(ps -o stat=,args= -p "$player" || echo ended)"
}

# Waits for one of the player's boxes (titled with the application title) and closes it with Return.
press_return_in_box() {
    local box
    box=$(x11_wait_window '^Медиа плеер$')
    [ -n "$box" ] || fail "$1"
    xdotool windowactivate --sync "$box" 2>/dev/null || true
    xdotool key Return
    x11_wait_window_gone '^Медиа плеер$' || fail "the box did not close"
}

has_window() { [ -n "$(x11_visible_windows --pid "$1")" ]; }
# A child that has ended stays a zombie until it is waited for.
ended() { ! kill -0 "$1" 2>/dev/null || [ "$(ps -o stat= -p "$1" | cut -c1)" = Z ]; }

playing() { [ -n "$(pactl list short sink-inputs)" ]; }

# Asks the window manager to close the player's window (its only visible one by then).
close_window_of() {
    local id
    id=$(x11_visible_windows --pid "$1" | head -n 1)
    [ -n "$id" ] || fail "the player $1 has no window to close"
    wmctrl -i -c "$id" || fail "the window manager did not take the close of window $id"
}

# Closes the window through the window manager and waits for the player to end with status 0.
close_player() {
    local pid=$1 status=0
    close_window_of "$pid"
    wait_for ended "$pid" || fail "the player did not end after the close"
    wait "$pid" || status=$?
    [ "$status" = 0 ] || fail "the player ended with status $status"
}

# Runs a later launch in the given folder; it must end by itself, with status 0, and quickly.
second_launch() {
    local folder=$1 status=0
    shift
    (cd "$folder" && timeout 20 "$program" "$@") >"$x11_work/second.log" 2>&1 || status=$?
    [ "$status" = 0 ] || fail "the second launch ($*) ended with status $status"
}

expect_saved_playlist() {
    printf '%s\r\n' "$@" >"$x11_work/expected.m3u"
    cmp "$x11_work/expected.m3u" "$settings/mptemp.m3u" || { od -c "$settings/mptemp.m3u"; fail "the saved playlist differs"; }
}

# A bad option: one line on stderr, status 2, no window.
status=0
"$program" --shuffle "$music/first.mp3" >"$x11_work/bad.out" 2>"$x11_work/bad.err" || status=$?
[ "$status" = 2 ] || fail "a bad option ended with status $status, not 2"
[ "$(cat "$x11_work/bad.err")" = "brovex-player: unknown option --shuffle (try --help)" ] || fail "bad option said: $(cat "$x11_work/bad.err")"
[ "$(player_windows)" = 0 ] || fail "a bad option opened a window"
echo "bad option: status 2, one line, no window"

# A file given, relative to the caller's folder, plays.
start_player "$music" "$x11_work/first.log" first.mp3
first=$player
wait_for playing || fail "the file given on the command line does not play"
echo "a file given plays"

# A second launch with --enqueue hands its file to the first window and ends.
second_launch "$music" --enqueue "second one.mp3"
[ "$(player_windows)" = 1 ] || fail "after --enqueue there are $(player_windows) windows"
echo "--enqueue: handed over, status 0"

# A second launch without files: the first window comes to the front, and it stays the only one.
second_launch /
[ "$(player_windows)" = 1 ] || fail "after a launch without files there are $(player_windows) windows"
echo "no files: one window"

# A launch that keeps its settings elsewhere is another player, with a window of its own.
XDG_CONFIG_HOME="$x11_work/other-config" start_player / "$x11_work/other.log"
[ "$(player_windows)" = 2 ] || fail "a player with other settings did not get a window of its own"
grep -q "keeps its settings in another folder" "$x11_work/other.log" || fail "the player with other settings did not say why"
close_player "$player"
echo "other settings folder: a window of its own"
import -window root "$artefacts/command_line_on_x.png"

# A player that does not answer: the next launch waits 2 s, says why, and opens its own window.
kill -STOP "$first"
start=$(date +%s%N)
"$program" "$music/second one.mp3" >"$x11_work/third.log" 2>&1 &
third=$!
x11_pids+=("$third")
wait_for grep -q "did not answer within 2 s" "$x11_work/third.log" || fail "the launch beside a stopped player said nothing"
waited=$((($(date +%s%N) - start) / 1000000))
wait_for has_window "$third" || fail "no window of its own beside a stopped player"
echo "stopped player: gave up after $waited ms and opened its own window"
# That window is a second one on the same settings folder: it says so in a box at its start, and
# at its close it saves its own list beside the first window's and says where, in another box.
press_return_in_box "the second window did not say that it is one"
close_window_of "$third"
press_return_in_box "the second window did not say where its list went"
wait_for ended "$third" || fail "the second window did not end after its close"
printf '%s\r\n' "$music/second one.mp3" | cmp - "$settings/mptemp-window-2.m3u" || fail "the second window's list was not kept"
echo "the second window said so and kept its own list beside the first's"
kill -CONT "$first"

close_player "$first"
expect_saved_playlist "$music/first.mp3" "$music/second one.mp3"
echo "the first window took the enqueued file"

# Without a session bus: the hand-over goes through the socket in $XDG_RUNTIME_DIR, and a socket
# left by a killed player does not stand in the way.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$x11_work/no-bus"
"$program" "$music/first.mp3" >"$x11_work/nobus-killed.log" 2>&1 &
killed=$!
x11_pids+=("$killed")
wait_for test -S "$XDG_RUNTIME_DIR/org.brovex.Player" || fail "no socket without a session bus"
kill -KILL "$killed"
# SIGKILL is delivered, not done, when kill returns: the next launch must meet the socket and its
# lock as a crashed player leaves them, not the player in the middle of dying or its zombie, which
# still counts as running.
wait "$killed" 2>/dev/null || true
start_player / "$x11_work/nobus.log" "$music/second one.mp3"
nobus=$player
wait_for playing || fail "without a bus, the file given does not play"
second_launch / --enqueue "$music/first.mp3"
[ "$(player_windows)" = 1 ] || fail "without a bus there are $(player_windows) windows"
close_player "$nobus"
expect_saved_playlist "$music/second one.mp3" "$music/first.mp3"
echo "no session bus: stale socket replaced, hand-over through the socket"
