#!/usr/bin/env bash
# The real program is killed (SIGKILL) while it saves, many times, at random moments: after each
# kill the settings file and the last-run playlist must each be either the old file or the new
# one, whole. The program saves when it closes; SIGTERM closes it as a window close does. A large
# last-run playlist (read at start, written back at close) keeps the program writing long enough
# for the kills to land inside the writes.
#
# KILL_TRIALS sets the number of kills (40 when unset); KILL_SEED replays a run.
set -euo pipefail
program=$1
artefacts=$2
mkdir -p "$artefacts"
trials=${KILL_TRIALS:-40}
seed=${KILL_SEED:-$RANDOM}
RANDOM=$seed
echo "$trials kills, seed $seed (replay with KILL_SEED=$seed)"

work=$(mktemp -d)
player=""
cleanup() {
    [ -n "$player" ] && kill -9 "$player" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME="$work/config"
settings="$XDG_CONFIG_HOME/brovex-player"
mkdir -p "$settings" "$work/old" "$work/new" "$work/music"

# The old files: what the program reads at start. It writes them back in its own form (blanks
# around "=" dropped, playlist lines absolute and ending in CR LF), so the new files differ from
# the old ones in every line: a half-way state is neither.
printf '[Form]\nleft = 100\ntop = 50\n[MP]\nrandom = 1\npovtor = 10\nlist = 1\nautoplay = 0\n' >"$work/old/mpsett.ini"
for name in a b c d; do : >"$work/music/$name.mp3"; done
# 100,000 entries relative to the settings folder, so that they exist.
awk 'BEGIN { for (i = 0; i < 25000; i++) printf "../../music/a.mp3\n../../music/b.mp3\n../../music/c.mp3\n../../music/d.mp3\n" }' \
    >"$work/old/mptemp.m3u"

# Starts the program on the old files and waits until it has read them and sits idle: it catches
# SIGTERM (from the moment its window is up) and its processor time stands still. Time standing
# still alone could also be a program that the loaded machine has not run for a moment.
start_on_old_files() {
    cp "$work/old/mpsett.ini" "$work/old/mptemp.m3u" "$settings/"
    "$program" >"$work/player.log" 2>&1 &
    player=$!
    local used="" before="" caught="" still=0
    for _ in $(seq 1000); do
        kill -0 "$player" 2>/dev/null || break
        used=$(awk '{ print $14 + $15 }' "/proc/$player/stat" 2>/dev/null || true)
        caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$player/status" 2>/dev/null || true)
        if [ -n "$used" ] && [ "$used" = "$before" ] && (( (0x${caught:-0} >> 14) & 1 )); then
            still=$((still + 1))
            [ "$still" -ge 3 ] && return 0
        else
            still=0
        fi
        before=$used
        sleep 0.05
    done
    echo "the program did not come up:"; cat "$work/player.log"; exit 1
}

# The calibration: a run that closes in peace gives the new files, and when, after SIGTERM, the
# program writes the settings file and then the playlist. Each write goes to a temporary file that
# is then renamed over the old one: the temporary files show the writes. The loop that looks for
# them can miss one that lives only a moment on a loaded machine: the calibration then runs again,
# up to five times, and the kills never start without both figures.
calibrate() {
    start_on_old_files
    # Times are microseconds since the epoch, read without starting a process: ${EPOCHREALTIME/./}.
    closing_from=${EPOCHREALTIME/./}
    kill -TERM "$player"
    shopt -s nullglob
    settings_first="" settings_last="" playlist_write=""
    while kill -0 "$player" 2>/dev/null; do
        at=$(( ${EPOCHREALTIME/./} - closing_from ))
        temporary=("$settings"/.mpsett.ini-*.tmp)
        if [ ${#temporary[@]} -gt 0 ]; then
            settings_first=${settings_first:-$at}
            settings_last=$at
        fi
        temporary=("$settings"/.mptemp.m3u-*.tmp)
        [ ${#temporary[@]} -gt 0 ] && playlist_write=${playlist_write:-$at}
    done
    closed=$(( ${EPOCHREALTIME/./} - closing_from ))
    status=0
    wait "$player" || status=$?
    player=""
    [ "$status" = 0 ] || { echo "the program ended with status $status:"; cat "$work/player.log"; exit 1; }
    [ -n "$playlist_write" ]
}
for attempt in 1 2 3 4 5; do
    calibrate && break
    echo "calibration $attempt: the playlist's write was not seen (the program ended after $closed us)"
done
[ -n "$playlist_write" ] || { echo "the playlist's write was not seen in $attempt calibrations"; exit 1; }
cp "$settings/mpsett.ini" "$settings/mptemp.m3u" "$work/new/"
for file in mpsett.ini mptemp.m3u; do
    cmp -s "$work/old/$file" "$work/new/$file" && { echo "$file was written unchanged: the test could not tell"; exit 1; }
done
echo "after SIGTERM: the settings are written from ${settings_first:-?} to ${settings_last:-?} us," \
     "the playlist from $playlist_write us, and the program has ended at $closed us"
# Up to the end of the settings' write: its temporary file lives a few milliseconds, and the loop
# above may have missed it.
settings_to=$(( settings_last ? settings_last + 2000 : playlist_write ))

# Which of the two a file is, or "neither".
state_of() {
    cmp -s "$settings/$1" "$work/old/$1" && { echo old; return; }
    cmp -s "$settings/$1" "$work/new/$1" && { echo new; return; }
    echo neither
}

# A random time in [from, to) microseconds.
random_between() {
    local fraction=$(( (RANDOM << 15 | RANDOM) >> 10 )) # 0 .. 2^20 - 1
    echo $(( $1 + ($2 - $1) * fraction / (1 << 20) ))
}

declare -A seen=()
for trial in $(seq "$trials"); do
    start_on_old_files
    # A kill inside a write leaves its temporary file: the start that follows removes it.
    leftover=("$settings"/.mpsett.ini-*.tmp "$settings"/.mptemp.m3u-*.tmp)
    [ ${#leftover[@]} -eq 0 ] || { echo "kill $((trial - 1)) left ${leftover[*]} past the next start"; exit 1; }
    # Every other kill lands before the settings are written or during it, the others after.
    if (( trial % 2 )); then
        delay=$(random_between 0 "$settings_to")
    else
        delay=$(random_between "$settings_to" "$closed")
    fi
    closing_from=${EPOCHREALTIME/./}
    kill -TERM "$player"
    while (( ${EPOCHREALTIME/./} - closing_from < delay )); do :; done
    kill -KILL "$player" 2>/dev/null || true
    wait "$player" 2>/dev/null || true
    player=""
    outcome="settings $(state_of mpsett.ini), playlist $(state_of mptemp.m3u)"
    seen[$outcome]=$(( ${seen[$outcome]:-0} + 1 ))
    if [[ $outcome == *neither* ]]; then
        cp "$settings/mpsett.ini" "$artefacts/killed_mpsett.ini"
        cp "$settings/mptemp.m3u" "$artefacts/killed_mptemp.m3u"
        echo "kill $trial, $delay us after SIGTERM: $outcome (files kept in $artefacts; replay with KILL_SEED=$seed)"
        exit 1
    fi
done
for outcome in "${!seen[@]}"; do echo "${seen[$outcome]} kills: $outcome"; done
