#!/usr/bin/env bash
# While nothing on the screen changes, the program asks nothing of the X server. The program's
# connection runs through xtrace, which logs every request it makes.
#   1. A real MP3 plays into a PulseAudio null sink and is paused with a click on the Pause button:
#      from then on the only requests are the ticker's captions, each a text the caption did not
#      have just before (the name goes on typing out while paused); no paint, no move. The sound
#      server lists the stream under the player's name and the entry's, and the start prints
#      nothing.
#   2. The last-run playlist's only entry cannot be opened: the ticker has no text and every frame
#      is the empty caption (shown blank: a zero-width space), which is then never sent again.
set -euo pipefail
program=$1
artefacts=$2
mkdir -p "$artefacts"
source "$(dirname "$0")/../support/x11-session.sh"

x11_start
x11_start_null_sink quiet

x11_settings_folder
printf '[Form]\r\nleft=0\r\ntop=0\r\n[MP]\r\nautoplay=1\r\n' >"$settings/mpsett.ini"
ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i "sine=frequency=440:duration=120" "$x11_work/tone.mp3"
head -c 8192 /dev/urandom >"$x11_work/noise.mp3"

# Starts the program with its X connection through xtrace, logging to the file; sets $player and
# $window. The program plays its last-run playlist at start (autoplay is on).
start_traced() {
    local log=$1 fake
    for fake in $(shuf -i 200-899); do [ -e "/tmp/.X11-unix/X$fake" ] || break; done
    # xtrace relays the protocol but not the file descriptors that Qt's shared-memory images pass
    # with it: through it, the player draws without shared memory.
    QT_XCB_NO_MITSHM=1 xtrace -n -d "$DISPLAY" -D ":$fake" -o "$log" -- "$program" >"$x11_work/player.log" 2>&1 &
    x11_pids+=($!)
    x11_find_main_window "$x11_work/player.log"
    player=$(xdotool getwindowpid "$window")
    x11_pids+=("$player")
}

# The number of requests of the log that set the window's caption (_NET_WM_NAME).
captions_sent() {
    grep -c 'ChangeProperty .*property=0x[0-9a-f]*("_NET_WM_NAME")' "$1" || true
}

# Waits until the log holds at least that many caption requests.
wait_for_captions() {
    for _ in $(seq 600); do
        [ "$(captions_sent "$1")" -ge "$2" ] && return 0
        sleep 0.1
    done
    echo "the caption did not change $2 times"
    exit 1
}

# Prints every request after the first lines of the log that is not a caption (_NET_WM_NAME or
# WM_NAME) different from the one before it.
needless_requests() {
    awk -v from="$2" '
        / Request\([0-9]+\)| [A-Z-]+-Request\(/ {
            if (match($0, /property=0x[0-9a-f]+\("(_NET_WM_NAME|WM_NAME)"\)/)) {
                property = substr($0, RSTART, RLENGTH)
                value = $0
                sub(/.* data=/, "", value)
                unchanged = (property in last) && last[property] == value
                last[property] = value
                if (NR > from && unchanged)
                    print "the same caption again: " $0
            } else if (NR > from) {
                print $0
            }
        }' "$1"
}

echo "== paused"
log="$artefacts/quiet_paused.xtrace"
rm -f "$log"
printf '%s\r\n' "$x11_work/tone.mp3" >"$settings/mptemp.m3u"
start_traced "$log"
for _ in $(seq 300); do pactl list short sink-inputs | grep -q . && break; sleep 0.1; done
pactl list short sink-inputs | grep -q . || { echo "no sound stream appeared"; exit 1; }
# The sound server sees the player, not the engine: its name, id and icon, what the sound is for,
# and the entry's name. The start has said nothing of another sound interface that it tried first
# (the log also holds xtrace's own lines).
inputs=$(pactl list sink-inputs)
for property in 'application.name = "Brovex Player"' 'application.id = "org.brovex.Player"' \
    'application.icon_name = "org.brovex.Player"' 'media.icon_name = "org.brovex.Player"' \
    'media.role = "music"' 'media.name = "tone.mp3"'; do
    grep -qF "$property" <<<"$inputs" || { echo "the sound stream has no $property:"; echo "$inputs"; exit 1; }
done
echo "the sound stream is the player's, named tone.mp3"
if grep -q "client.conf" "$x11_work/player.log"; then echo "the start printed:"; cat "$x11_work/player.log"; exit 1; fi
# The Pause button (Image5) lies at 107,352 in the client area, 28 x 25; the pointer then leaves
# the window, so that no button is hovered.
xdotool mousemove --window "$window" 121 364 click 1
xdotool mousemove 1020 760
for _ in $(seq 300); do pactl list sink-inputs | grep -q 'Corked: yes' && break; sleep 0.1; done
pactl list sink-inputs | grep -q 'Corked: yes' || { echo "the sound stream was not paused"; exit 1; }
# Two more frames, and the buttons have been painted as the pointer left them.
wait_for_captions "$log" $(($(captions_sent "$log") + 2))
mark=$(wc -l <"$log")
wait_for_captions "$log" $(($(captions_sent "$log") + 8))
needless=$(needless_requests "$log" "$mark")
echo "requests while paused: $(tail -n +"$((mark + 1))" "$log" | grep -c 'Request(' || true)"
[ -z "$needless" ] || { echo "needless requests while paused:"; echo "$needless" | head -20; exit 1; }
echo "only new captions were sent while paused"
# It saves its last-run playlist as it ends: the next one is written after that.
kill "$player"
for _ in $(seq 300); do [ -e "/proc/$player" ] || break; sleep 0.1; done

echo "== the empty frame"
log="$artefacts/quiet_empty_frame.xtrace"
rm -f "$log"
cp "$x11_work/noise.mp3" "$settings/noise.mp3"
printf 'noise.mp3\r\n' >"$settings/mptemp.m3u"
start_traced "$log"
# The error box about the file; Return closes it.
box=$(x11_wait_window '^Медиа плеер$')
[ -n "$box" ] || { echo "no error box came"; cat "$x11_work/player.log"; exit 1; }
wait_for_captions "$log" 1
xdotool key Return
x11_wait_window_gone '^Медиа плеер$' || { echo "the error box did not close"; exit 1; }
# The caption becomes empty once, at a tick that may come only now on a slow machine (Qt writes
# its fallback name first, which the program replaces by the blank text in the same tick).
blank='property=0x[0-9a-f]*("_NET_WM_NAME") .* data=0xe2,0x80,0x8b;$'
for _ in $(seq 300); do grep -q "$blank" "$log" && break; sleep 0.1; done
grep -q "$blank" "$log" || { echo "the caption never became empty"; exit 1; }
sleep 0.5
mark=$(wc -l <"$log")
# Ten ticks of the clock; any of them that sent the caption again would show.
sleep 3
sent=$(tail -n +"$((mark + 1))" "$log" | grep -c 'property=0x[0-9a-f]*("\(_NET_WM_NAME\|WM_NAME\)")' || true)
echo "caption requests in 3 s with an empty frame: $sent"
[ "$sent" -eq 0 ] || { tail -n +"$((mark + 1))" "$log" | grep 'WM_NAME' | head; exit 1; }
net_name=$(xprop -id "$window" _NET_WM_NAME)
[[ "$net_name" =~ ^_NET_WM_NAME\(UTF8_STRING\)\ =\ \"(​|\\342\\200\\213)\"$ ]] ||
    { echo "the caption is not blank: $net_name"; exit 1; }
echo "the empty caption was sent once and stays"
