#!/usr/bin/env bash
# The playback benchmark. Prints figures and judges nothing:
#   1. starting a track: the window's PlayCurrent against bare libmpv (the bench_playback program);
#   2. the CPU the whole program uses while it plays an MP3, against the mpv command-line player
#      playing the same file to the same output;
#   3. the CPU the program uses at idle, with the track paused by its Pause button.
# Sound goes to a PulseAudio daemon of the script's own with a null sink, so no sound card is
# needed; the window goes to a private X server with openbox.
#
#   bash bench/bench_playback.sh [BUILD_DIR]        (default: build)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)
seconds=20

# Everything started below is ended with the script, by the X session's clean-up.
source "$source_dir/tests/support/x11-session.sh"
work=$x11_work

x11_start_null_sink bench

mp3="$work/tone.mp3"
ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i "sine=frequency=440:duration=120" "$mp3"

# Waits until a sound stream plays into the null sink.
wait_for_stream() {
    for _ in $(seq 100); do
        pactl list short sink-inputs | grep -q . && return 0
        sleep 0.1
    done
    echo "no sound stream appeared"
    return 1
}

# Percent of one core that a process uses over the next $seconds seconds (user and system time).
cpu_percent() {
    local before after
    before=$(awk '{print $14 + $15}' "/proc/$1/stat")
    sleep "$seconds"
    after=$(awk '{print $14 + $15}' "/proc/$1/stat")
    awk -v ticks=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
        'BEGIN {printf "%.2f", 100 * ticks / hz / s}'
}

echo "== Starting a track (local MP3)"
QT_QPA_PLATFORM=offscreen "$build/bench_playback" "$mp3" 40

x11_start

# The program plays its last-run playlist at start when autoplay is on: that is the MP3.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/brovex-player"
printf '[Form]\r\nleft=0\r\ntop=0\r\n[MP]\r\nautoplay=1\r\n' >"$XDG_CONFIG_HOME/brovex-player/mpsett.ini"

# Starts the program playing the MP3; sets $player and $window.
start_program() {
    printf '%s\r\n' "$mp3" >"$XDG_CONFIG_HOME/brovex-player/mptemp.m3u"
    "$build/brovex-player" >"$work/player.log" 2>&1 &
    player=$!
    x11_pids+=($player)
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$player" | head -n 1)
    [ -n "$window" ] || { echo "the player's window never appeared"; cat "$work/player.log"; exit 1; }
    wait_for_stream
    sleep 2
}

# Starts the mpv command-line player on the MP3 and the same output; sets $mpv_pid.
start_mpv() {
    mpv --no-config --no-terminal --ao=pulse "$mp3" &
    mpv_pid=$!
    x11_pids+=($mpv_pid)
    wait_for_stream
    sleep 2
}

stop() {
    kill "$1"
    wait "$1" 2>/dev/null || true
}

# Two rounds, taken in turns, so that the load of the machine weighs on both players alike.
start_program
program_round1=$(cpu_percent "$player")
# The Pause button (Image5) lies at 107,352 in the client area, 28 x 25.
xdotool mousemove --window "$window" 121 364 click 1
sleep 0.5
paused_state=$(pactl list sink-inputs | awk '/Corked:/ {print "sound stream corked: " $2}')
sleep 2
program_paused=$(cpu_percent "$player")
stop "$player"
start_mpv
mpv_round1=$(cpu_percent "$mpv_pid")
stop "$mpv_pid"
start_program
program_round2=$(cpu_percent "$player")
stop "$player"
start_mpv
mpv_round2=$(cpu_percent "$mpv_pid")
stop "$mpv_pid"

echo
echo "== CPU while playing the MP3, $seconds s a round, in percent of one core"
printf '%-44s %7s %7s\n' "" "round 1" "round 2"
printf '%-44s %7s %7s\n' "brovex-player (the whole program)" "$program_round1" "$program_round2"
printf '%-44s %7s %7s\n' "mpv command-line player ($(mpv --version | head -n 1 | cut -d' ' -f1-2))" \
    "$mpv_round1" "$mpv_round2"
awk -v a="$program_round1" -v b="$program_round2" -v c="$mpv_round1" -v d="$mpv_round2" \
    'BEGIN {if (c + d > 0) printf "ratio of the two rounds together (goal: at most 1.2)  %.2f\n", (a + b) / (c + d)}'
echo
echo "== CPU at idle, the track paused by the Pause button, for $seconds s (${paused_state:-no sound stream})"
printf '%-44s %7s %%  (goal: under 0.5 %%)\n' "brovex-player (the whole program)" "$program_paused"
