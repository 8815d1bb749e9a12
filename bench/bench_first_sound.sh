#!/usr/bin/env bash
# The first-sound benchmark: how soon sound starts, what the program holds while playing, and how
# often it wakes, against the mpv command-line player on the same MP3 and the same output. In
# alternating rounds (the player, then mpv, so the machine's load weighs on both alike), medians:
#   - launch to sound: the program started with autoplay on and a last-run playlist of the MP3;
#     mpv started on the MP3;
#   - Play to sound, cold (the first track of the session) and warm (Play again after Stop): the
#     program's Play button clicked with xdotool, the time taken from the click; mpv started idle
#     and sent "loadfile" over its IPC socket (and "stop", then "loadfile" again, for warm);
#   - resident memory while playing, 3 s into the track;
#   - wake-ups per second (voluntary and involuntary context switches of all threads) at idle
#     (the window shown, or mpv idle, nothing played yet), playing, and paused (the Pause button,
#     or mpv's "pause" property).
# The moment of sound is the moment the sound server reports the stream uncorked, that is playing
# into its sink (bench/sound_onset_watch, subscribed to the server's stream events). That is exact
# to a round trip to the server; recorded samples of the sink's monitor would come in blocks of
# the null sink's latency, and polling pactl would add a process start to every reading.
# Sound goes to a PulseAudio daemon of the script's own with a null sink; the window to a private
# X server with openbox.
#
#   bash bench/bench_first_sound.sh [BUILD_DIR] [ROUNDS]        (defaults: build, 5)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)
rounds=${2:-5}
seconds=5   # each wake-up count
for program in brovex-player sound_onset_watch; do
    [ -x "$build/$program" ] || { echo "build first: $build/$program is needed"; exit 1; }
done

source "$source_dir/tests/support/x11-session.sh"
work=$x11_work

x11_start_null_sink bench

"$build/sound_onset_watch" >"$work/onsets" 2>&1 &
x11_pids+=($!)
for _ in $(seq 50); do grep -q ready "$work/onsets" && break; sleep 0.1; done

mp3="$work/tone.mp3"
ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i "sine=frequency=440:duration=120" "$mp3"

x11_start
export XDG_CONFIG_HOME="$work/config"
settings="$XDG_CONFIG_HOME/brovex-player"
mkdir -p "$settings"

now_ns() { echo "${EPOCHREALTIME/./}000"; }

# Milliseconds from $1 (ns) to the first stream that starts playing after it; "-" after 10 s. The
# watcher notes the time of each event as it comes, so the file is read only once the sound has
# had a second to start: reading it meanwhile would take processor time from the start measured.
ms_to_sound() {
    local since=$1 onset
    sleep 1
    for _ in $(seq 900); do
        onset=$(awk -v t="$since" '$3 == "playing" && $1 > t {print $1; exit}' "$work/onsets")
        [ -n "$onset" ] && { echo $(( (onset - since) / 1000000 )); return; }
        sleep 0.01
    done
    echo "-"
}

# Context switches of all threads of a process so far.
switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null |
        awk '/^(voluntary|nonvoluntary)_ctxt_switches/ {n += $2} END {print n + 0}'
}

# Wake-ups per second of a process over the next $seconds seconds.
wakeups() {
    local before after
    before=$(switches "$1"); sleep "$seconds"; after=$(switches "$1")
    awk -v n=$((after - before)) -v s="$seconds" 'BEGIN {printf "%.1f", n / s}'
}

resident_mb() { awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }

stop_process() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

# Each figure is a file of one value a round.
record() { echo "$2" >>"$work/figure.$1"; }

# Starts the program on the one-MP3 playlist, autoplay $1; sets $player, and $launched to the
# start's time.
launch_program() {
    printf '[Form]\r\nleft=0\r\ntop=0\r\n[MP]\r\nautoplay=%s\r\n' "$1" >"$settings/mpsett.ini"
    printf '%s\r\n' "$mp3" >"$settings/mptemp.m3u"
    launched=$(now_ns)
    "$build/brovex-player" >>"$work/player.log" 2>&1 &
    player=$!
    x11_pids+=($player)
}

# Sets $window to the program's window. Looked for only after the launch has been timed: the
# search asks the X server again and again, which would slow the start it waits for.
find_window() {
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$player" | head -n 1)
    [ -n "$window" ] || { echo "the player's window never appeared"; cat "$work/player.log"; exit 1; }
}

# Clicks a button of the window at its client-area point; prints the click's time. The pointer
# is put there first, as a user's is before the click.
click() {
    xdotool mousemove --window "$window" "$1" "$2"
    sleep 0.2
    local at; at=$(now_ns)
    xdotool click 1
    echo "$at"
}
play_button=(88 364); pause_button=(121 364); stop_button=(154 364)

program_round() {
    launch_program 1
    record program.launch "$(ms_to_sound "$launched")"
    find_window
    sleep 3
    record program.rss "$(resident_mb "$player")"
    record program.wake_playing "$(wakeups "$player")"
    click "${pause_button[@]}" >/dev/null
    sleep 1
    record program.wake_paused "$(wakeups "$player")"
    stop_process "$player"

    launch_program 0
    find_window
    sleep 2
    record program.wake_idle "$(wakeups "$player")"
    record program.cold "$(ms_to_sound "$(click "${play_button[@]}")")"
    sleep 1.5
    click "${stop_button[@]}" >/dev/null
    sleep 1
    record program.warm "$(ms_to_sound "$(click "${play_button[@]}")")"
    stop_process "$player"
}

# mpv's IPC: sends one command; prints the time it was sent.
mpv_command() {
    python3 - "$work/mpv.socket" "$1" <<'PY'
import socket, sys, time
s = socket.socket(socket.AF_UNIX); s.connect(sys.argv[1])
at = time.time_ns(); s.sendall(sys.argv[2].encode() + b"\n"); s.recv(4096)
print(at)
PY
}

launch_mpv() {
    rm -f "$work/mpv.socket"
    launched=$(now_ns)
    mpv --no-config --no-terminal --ao=pulse --input-ipc-server="$work/mpv.socket" "$@" &
    mpv_pid=$!
    x11_pids+=($mpv_pid)
    for _ in $(seq 200); do [ -S "$work/mpv.socket" ] && break; sleep 0.05; done
}

mpv_round() {
    launch_mpv "$mp3"
    record mpv.launch "$(ms_to_sound "$launched")"
    sleep 3
    record mpv.rss "$(resident_mb "$mpv_pid")"
    record mpv.wake_playing "$(wakeups "$mpv_pid")"
    mpv_command '{"command": ["set_property", "pause", true]}' >/dev/null
    sleep 1
    record mpv.wake_paused "$(wakeups "$mpv_pid")"
    stop_process "$mpv_pid"

    launch_mpv --idle=yes
    sleep 2
    record mpv.wake_idle "$(wakeups "$mpv_pid")"
    record mpv.cold "$(ms_to_sound "$(mpv_command "{\"command\": [\"loadfile\", \"$mp3\"]}")")"
    sleep 1.5
    mpv_command '{"command": ["stop"]}' >/dev/null
    sleep 1
    record mpv.warm "$(ms_to_sound "$(mpv_command "{\"command\": [\"loadfile\", \"$mp3\"]}")")"
    stop_process "$mpv_pid"
}

for round in $(seq "$rounds"); do
    program_round
    mpv_round
    echo "round $round of $rounds done (load average $(cut -d' ' -f1-3 /proc/loadavg))" >&2
done

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
row() {
    local label=$1 unit=$2 figure=$3 goal=$4
    printf '%-34s %10s %10s  %-6s %s\n' "$label" "$(median <"$work/figure.program.$figure")" \
        "$(median <"$work/figure.mpv.$figure")" "$unit" "$goal"
}
echo
echo "== First sound, memory and wake-ups: medians of $rounds alternating rounds"
echo "   load average at the end: $(cut -d' ' -f1-3 /proc/loadavg); $(mpv --version | head -n 1 | cut -d' ' -f1-2)"
printf '%-34s %10s %10s\n' "" "player" "mpv"
row "launch to sound" ms launch "(goal: player <= mpv)"
row "Play to sound, cold" ms cold "(goal: player <= 100)"
row "Play to sound, warm (after Stop)" ms warm "(goal: player <= 50)"
row "resident while playing" MB rss "(goal: player <= mpv)"
row "wake-ups at idle" "/s" wake_idle ""
row "wake-ups playing" "/s" wake_playing ""
row "wake-ups paused" "/s" wake_paused "(goal: player <= 2x its idle)"
echo
echo "each round (player; mpv):"
for figure in launch cold warm rss wake_idle wake_playing wake_paused; do
    printf '  %-13s %s; %s\n' "$figure" "$(paste -sd' ' "$work/figure.program.$figure")" "$(paste -sd' ' "$work/figure.mpv.$figure")"
done
