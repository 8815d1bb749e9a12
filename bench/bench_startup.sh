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

# A bare X server: the window is mapped as soon as the program asks, with no window manager's
# work in the figure.
source "$(dirname "$0")/../tests/support/x11-session.sh"
work=$x11_work
x11_start_server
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
    while IFS= read -r -t 20 line <&4; do
        if [[ $line == MapNotify* ]]; then mapped=$(date +%s%N); break; fi
    done
    [ -n "${mapped:-}" ] || { echo "$(basename "$program") mapped no window within 20 s" >&2; exit 1; }
    exec 4<&-
    kill "$xev_pid" 2>/dev/null || true
    sleep 1.5
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
    threads=$(ls "/proc/$pid/task" | wc -l)
    kill "$pid"; wait "$pid" 2>/dev/null || true
    echo "$(( (mapped - start) / 1000000 )) $rss $threads"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

# The two programs take turns, so that a change in the machine's load falls on both alike.
declare -A results=(["$floor"]="$work/floor" ["$player"]="$work/player") time_ms rss_kb
: >"${results[$floor]}"; : >"${results[$player]}"
for _ in $(seq "$runs"); do
    for program in "$floor" "$player"; do measure_once "$program" >>"${results[$program]}"; done
done
for program in "$floor" "$player"; do
    time_ms[$program]=$(cut -d' ' -f1 "${results[$program]}" | median)
    rss_kb[$program]=$(cut -d' ' -f2 "${results[$program]}" | median)
    printf '%-28s start to mapped %6s ms (median of %s)   idle resident %7s kB   threads %s\n' \
        "$(basename "$program")" "${time_ms[$program]}" "$runs" "${rss_kb[$program]}" \
        "$(cut -d' ' -f3 "${results[$program]}" | median)"
done
awk -v a="${time_ms[$player]}" -v b="${time_ms[$floor]}" -v c="${rss_kb[$player]}" -v d="${rss_kb[$floor]}" \
    'BEGIN {printf "player / bare window: start %.2fx (goal 1.5x), idle memory %.2fx (goal 1.5x)\n", a / b, c / d}'

# With no playlist to restore, the engine is created at the first track: at idle no audio or
# video output may be loaded.
"$player" >/dev/null 2>&1 &
pid=$!
sleep 2
# Qt's own window system integration loads the GL libraries for the bare window too.
engines=$( (grep -o -E 'lib(mpv|pulse|asound|vdpau|va)[.-][^/]*$' "/proc/$pid/maps" || true) | sort -u | paste -sd, -)
audio_fds=$(ls -l "/proc/$pid/fd" 2>/dev/null | grep -c -E '/dev/snd|pulse' || true)
mpv_threads=$(cat /proc/$pid/task/*/comm 2>/dev/null | grep -c -E '^(mpv|ao|vo|demux|dec)' || true)
kill "$pid"; wait "$pid" 2>/dev/null || true
echo "at idle: media-engine threads $mpv_threads, open audio devices $audio_fds, engine and sound libraries loaded: ${engines:-none}"
