#!/usr/bin/env bash
# The window's caption on a real X server with a window manager is exactly the ticker's frame. At
# start the last-run playlist's one entry cannot be opened (autoplay on): the error box comes, the
# ticker has no animation, and its frame is empty. Both caption properties the window manager
# reads must then be empty, not the program's name.
set -euo pipefail
program=$1
artefacts=$2
mkdir -p "$artefacts"
source "$(dirname "$0")/../support/x11-session.sh"

x11_start
x11_settings_folder
head -c 8192 /dev/urandom >"$settings/noise.mp3"
printf '[MP]\nautoplay=1\n' >"$settings/mpsett.ini"
printf 'noise.mp3\n' >"$settings/mptemp.m3u"

# The caption may already be empty when the window is first seen: the window is not found by it.
"$program" >"$x11_work/player.log" 2>&1 &
player=$!
x11_pids+=("$player")
x11_find_main_window "$x11_work/player.log"
initial=$(xprop -id "$window" _NET_WM_NAME)
echo "first caption: $initial"

# The clock sets the ticker's frame as the caption within a second of the error box.
for _ in $(seq 300); do
    [ "$(xprop -id "$window" _NET_WM_NAME)" != "$initial" ] && break
    sleep 0.1
done
net_name=$(xprop -id "$window" _NET_WM_NAME)
wm_name=$(xprop -id "$window" WM_NAME)
import -window root "$artefacts/caption_on_x.png"
echo "now: $net_name; $wm_name"
# xprop prints an empty text property as nothing, or as "" after the equals sign.
for property in "$net_name" "$wm_name"; do
    [[ "$property" =~ ^[A-Z_]+\([A-Z_0-9]+\)\ =\ ?(\"\")?$ ]] ||
        { echo "the empty frame is shown as: $property"; exit 1; }
done
echo "the empty frame is an empty caption"
