#!/usr/bin/env bash
# Start-up benchmark: the time from starting the program to its window being mapped on an X
# server, and its resident memory once idle, against a bare Qt window of the same size (the floor).
# Also checks that the player has started no media engine (no audio or video output) at idle.
#
#   bench/bench_startup.sh [build folder] [runs]
set -euo pipefail
build=${1:-build}
runs=${2:-15}
player="$build/brovex-player"
floor="$build/floor_bare_window"
[ -x "$player" ] && [ -x "$floor" ] || { echo "build first: $player and $floor are needed"; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export XDG_CONFIG_HOME="$work/config"

# Milliseconds from the start of the program to the first window mapped on the root window.
# Prints "<milliseconds> <resident kB at idle> <threads>".
measure_once() {
    local program=$1 fifo="$work/events" start mapped pid rss threads
    rm -f "$fifo"; mkfifo "$fifo"
    xev -root -event substructure >"$fifo" &
    local xev_pid=$!
    exec 4<"$fifo"
    sleep 0.2
    start=$(date +%s%N)
    "$program" >/dev/null 2>&1 &
    pid=$!
    while IFS= read -r line <&4; do
        if [[ $line == MapNotify* ]]; then mapped=$(date +%s%N); break; fi
    done
    exec 4<&-
    kill "$xev_pid" 2>/dev/null || true
    sleep 1.5
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
    threads=$(ls "/proc/$pid/task" | wc -l)
    kill "$pid"; wait "$pid" 2>/dev/null || true
    echo "$(( (mapped - start) / 1000000 )) $rss $threads"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

declare -A time_ms rss_kb
for program in "$floor" "$player"; do
    : >"$work/results"
    for _ in $(seq "$runs"); do measure_once "$program" >>"$work/results"; done
    time_ms[$program]=$(cut -d' ' -f1 "$work/results" | median)
    rss_kb[$program]=$(cut -d' ' -f2 "$work/results" | median)
    printf '%-28s start to mapped %6s ms (median of %s)   idle resident %7s kB   threads %s\n' \
        "$(basename "$program")" "${time_ms[$program]}" "$runs" "${rss_kb[$program]}" \
        "$(cut -d' ' -f3 "$work/results" | median)"
done
awk -v a="${time_ms[$player]}" -v b="${time_ms[$floor]}" -v c="${rss_kb[$player]}" -v d="${rss_kb[$floor]}" \
    'BEGIN {printf "player / bare window: start %.2fx (goal 1.5x), idle memory %.2fx (goal 1.5x)\n", a / b, c / d}'

# The engine is created at the first track: at idle no audio or video output may be loaded.
"$player" >/dev/null 2>&1 &
pid=$!
sleep 2
engines=$(grep -c -E 'libpulse|libasound|libGL|libEGL|libvdpau|libva' "/proc/$pid/maps" || true)
audio_fds=$(ls -l "/proc/$pid/fd" 2>/dev/null | grep -c -E '/dev/snd|pulse' || true)
mpv_threads=$(cat /proc/$pid/task/*/comm 2>/dev/null | grep -c -E '^(mpv|ao|vo|demux|dec)' || true)
kill "$pid"; wait "$pid" 2>/dev/null || true
echo "at idle: media-engine threads $mpv_threads, open audio devices $audio_fds, mapped output libraries $engines (libraries are linked, not opened)"
