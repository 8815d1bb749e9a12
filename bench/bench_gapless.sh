#!/usr/bin/env bash
# The gapless benchmark: the silence a listener hears where one track ends and the next begins,
# measured from outside, against the mpv command-line player on the same files into the same sink.
# One continuous 440 Hz tone, 6 s long, is cut at sample boundaries into three pieces of 2 s. Each
# set of pieces is played through, from the list, by the program (started with autoplay on and
# the pieces as its last-run playlist, "повтор списка" as on a first run) and by mpv (given the
# pieces on its command line), in alternating rounds, while the sink's monitor is recorded. The
# longest run of silence inside the tone (from its first sound to 6 s later, so the two joins and
# not the wrap to the first piece) is the figure: 0 ms at a sample-exact join. The sets: WAV, FLAC,
# MP3 (with the LAME tag that tells the decoder the encoder's delay and padding), WavPack, and WAV
# whose middle piece is at another sample rate (a join across a change of the sound's format).
# Each round runs twice: on a quiet machine, and beside a process that spins on one core.
# Sound goes to a PulseAudio daemon of the script's own with a null sink; the window to a private
# X server with openbox.
#
#   bash bench/bench_gapless.sh [BUILD_DIR] [ROUNDS]        (defaults: build, 5)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)
rounds=${2:-5}
[ -x "$build/brovex-player" ] || { echo "build first: $build/brovex-player is needed"; exit 1; }

source "$source_dir/tests/support/x11-session.sh"
work=$x11_work
x11_settings_folder
# The sink keeps one rate: by default an idle sink takes the rate of the next stream that starts,
# and the monitor's recording then loses seconds while it is set up anew.
mkdir -p "$XDG_CONFIG_HOME/pulse"
printf 'default-sample-rate = 48000\nalternate-sample-rate = 48000\n' >"$XDG_CONFIG_HOME/pulse/daemon.conf"
x11_start_null_sink bench
x11_start

rate=48000
piece_samples=$((2 * rate))
ffmpeg=(ffmpeg -nostdin -hide_banner -loglevel error -y)
"${ffmpeg[@]}" -f lavfi -i "sine=frequency=440:sample_rate=$rate:duration=6" -af volume=0.5 -c:a pcm_s16le "$work/tone.wav"

# Writes the pieces of set $1 as $work/$1-{1,2,3}.$2, piece 2 at sample rate $3.
cut_pieces() {
    local set=$1 suffix=$2 middle_rate=$3 i resample
    for i in 1 2 3; do
        resample=""
        [ "$i" = 2 ] && [ "$middle_rate" != "$rate" ] && resample=",aresample=$middle_rate"
        "${ffmpeg[@]}" -i "$work/tone.wav" \
            -af "atrim=start_sample=$(((i - 1) * piece_samples)):end_sample=$((i * piece_samples)),asetpts=PTS-STARTPTS$resample" \
            "$work/$set-$i.$suffix"
    done
}
sets=(wav flac mp3 wv rate-change)
cut_pieces wav wav "$rate"
cut_pieces flac flac "$rate"
cut_pieces mp3 mp3 "$rate"
cut_pieces wv wv "$rate"
cut_pieces rate-change wav 44100

pieces_of() {
    case $1 in
        rate-change) echo "$work/rate-change-1.wav" "$work/rate-change-2.wav" "$work/rate-change-3.wav" ;;
        *) echo "$work/$1-1.$1" "$work/$1-2.$1" "$work/$1-3.$1" ;;
    esac
}

# Records the sink's monitor into $1 while the command after it plays, for $seconds seconds.
seconds=10
record_while() {
    local recording=$1; shift
    parec -d bench.monitor --format=s16le --rate=$rate --channels=1 --raw >"$recording" &
    local recorder=$!
    sleep 0.3
    "$@" &
    local played=$!
    sleep "$seconds"
    kill "$played" 2>/dev/null || true
    wait "$played" 2>/dev/null || true
    kill "$recorder" 2>/dev/null || true
    wait "$recorder" 2>/dev/null || true
}

play_program() {
    printf '[Form]\r\nleft=0\r\ntop=0\r\n[MP]\r\nautoplay=1\r\n' >"$settings/mpsett.ini"
    printf '%s\r\n' "$@" >"$settings/mptemp.m3u"
    exec "$build/brovex-player" >>"$work/player.log" 2>&1
}

play_mpv() {
    exec mpv --no-config --no-terminal --no-video --ao=pulse "$@"
}

# The longest silence, in ms, in the recording $1 between the first sound and 6 s later: runs of
# samples under 1% of the tone's peak, longer than 2 samples (the tone itself passes zero in one or
# two), with sound after them. The first 20 ms are left out: the sound output's own start, where
# no join lies. So is the end, where a player's last buffer may be cut as it exits.
longest_silence() {
    python3 - "$1" "$rate" <<'PY'
import array, sys
data = open(sys.argv[1], "rb").read()
samples = array.array("h", data[:len(data) // 2 * 2])
rate = int(sys.argv[2])
quiet = max(max(samples, default=0), -min(samples, default=0)) // 100
start = next((i for i, s in enumerate(samples) if abs(s) > 4 * quiet), None)
if start is None:
    print("-")
    sys.exit()
end = min(len(samples), start + 6 * rate)
longest = run = 0
for s in samples[start + rate // 50:end]:
    if abs(s) < quiet:
        run += 1
    else:
        longest = max(longest, run)
        run = 0
print("%.1f" % (1000.0 * longest / rate if longest > 2 else 0.0))
PY
}

record() { echo "$2" >>"$work/figure.$1"; }

round() {
    local load=$1 set pieces
    for set in "${sets[@]}"; do
        read -r -a pieces <<<"$(pieces_of "$set")"
        record_while "$work/program.raw" play_program "${pieces[@]}"
        record "program.$set.$load" "$(longest_silence "$work/program.raw")"
        record_while "$work/mpv.raw" play_mpv "${pieces[@]}"
        record "mpv.$set.$load" "$(longest_silence "$work/mpv.raw")"
    done
}

for r in $(seq "$rounds"); do
    round quiet
    sh -c 'while :; do :; done' &
    hog=$!
    round hog
    kill "$hog"
    wait "$hog" 2>/dev/null || true
    echo "round $r of $rounds done (load average $(cut -d' ' -f1-3 /proc/loadavg))" >&2
done

largest() { sort -g | tail -n 1; }
echo
echo "== Longest silence at a join (ms), the worst of $rounds alternating rounds; each round's in brackets"
echo "   $(mpv --version | head -n 1 | cut -d' ' -f1-2); load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-26s %8s %8s   %s\n' "" "player" "mpv" "(goal: player 0 ms, and <= mpv; a rate change <= 50 ms)"
for set in "${sets[@]}"; do
    for load in quiet hog; do
        printf '%-26s %8s %8s   [%s] [%s]\n' "$set, $load" \
            "$(largest <"$work/figure.program.$set.$load")" "$(largest <"$work/figure.mpv.$set.$load")" \
            "$(paste -sd' ' "$work/figure.program.$set.$load")" "$(paste -sd' ' "$work/figure.mpv.$set.$load")"
    done
done
