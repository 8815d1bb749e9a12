#!/usr/bin/env bash
# The window's caption on a real X server with a window manager is exactly the ticker's frame. At
# start the last-run playlist's one entry cannot be opened (autoplay on): the error box comes, the
# ticker has no animation, and its frame is empty. Both caption properties the window manager
# reads must then show it blank: neither the program's name, nor missing or empty (the window
# manager then shows "Unnamed Window" in the title bar and the taskbar). The icon name a taskbar
# shows is the application's title.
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
import -window root "$artefacts/caption_on_x.png"
# While the error box holds the clock the frame stays empty; it is looked at for two seconds.
for _ in $(seq 20); do
    net_name=$(LC_ALL=C.UTF-8 xprop -id "$window" _NET_WM_NAME)
    wm_name=$(LC_ALL=C.UTF-8 xprop -id "$window" WM_NAME)
    shown=$(LC_ALL=C.UTF-8 xprop -id "$window" _NET_WM_VISIBLE_NAME)
    # A zero-width space in _NET_WM_NAME, a no-break space in WM_NAME: blank, and neither empty
    # nor missing.
    [[ "$net_name" =~ ^_NET_WM_NAME\(UTF8_STRING\)\ =\ \"(​|\\342\\200\\213)\"$ ]] ||
        { echo "the empty frame is shown as: $net_name"; exit 1; }
    [[ "$wm_name" =~ ^WM_NAME\(STRING\)\ =\ \"( |\\240)\"$ ]] || { echo "the empty frame is shown as: $wm_name"; exit 1; }
    [[ "$shown" != *Unnamed* ]] || { echo "the window manager shows: $shown"; exit 1; }
    sleep 0.1
done
echo "now: $net_name; $wm_name; $shown"
icon_name=$(LC_ALL=C.UTF-8 xprop -id "$window" _NET_WM_ICON_NAME)
echo "$icon_name"
[ "$icon_name" = '_NET_WM_ICON_NAME(UTF8_STRING) = "Медиа плеер"' ] || { echo "the icon name is not the title"; exit 1; }
echo "the empty frame is a blank caption, the icon name the title"
