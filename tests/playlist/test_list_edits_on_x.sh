#!/usr/bin/env bash
# Editing the list in the real program on a real X server with a window manager, by real keys and
# pointer: Delete takes out the clicked entry; a row dragged with the left button lands in another
# row's place and stays selected (Enter plays it); Ctrl+J with typed text plays the entry it finds;
# the right button's menu takes out the row it was opened on, and Ctrl+Z brings that back. The list
# the close saves is the list as edited, and the window keeps its designed size throughout.
set -euo pipefail
program=$1
artefacts=$2
mkdir -p "$artefacts"
source "$(dirname "$0")/../support/x11-session.sh"

x11_start
x11_start_null_sink edits
x11_settings_folder
music="$x11_work/music"
mkdir -p "$music"
ffmpeg -nostdin -loglevel error -f lavfi -i "sine=frequency=440:duration=60" "$x11_work/tone.mp3"
names=(a-first.mp3 b-second.mp3 c-third.mp3 d-fourth.mp3 e-fifth.mp3 f-sixth.mp3)
for name in "${names[@]}"; do
    cp "$x11_work/tone.mp3" "$music/$name"
    printf '%s\n' "$music/$name" >>"$settings/mptemp.m3u"
done

# Starts the program and activates its window once the window stands still: at the start the
# restore moves it to its saved place, and the window system's window can be made anew meanwhile.
start_and_activate() {
    x11_start_player "$program" "$1"
    for _ in $(seq 50); do
        x11_find_main_window "$1"
        xdotool windowactivate --sync "$window" 2>/dev/null && break
        sleep 0.2
    done
    sleep 0.5
    read -r client_x client_y _ _ < <(x11_client_geometry "$window")
    row_x=$((client_x + 60))
}
start_and_activate "$x11_work/player.log"

# The name view (ListBox2) at (6,25) in the client area, a frame of 1 px, rows of 13 px: the
# middle of a row, on the screen.
row_y() { echo $((client_y + 25 + 1 + 13 * $1 + 6)); }

# Closes the program and sets $list to the names in the list the close saved. (Not run in a
# command substitution: a subshell would run the session's clean-up when it ends.)
close_and_read_list() {
    xdotool key ctrl+q
    for _ in $(seq 100); do kill -0 "$player" 2>/dev/null || break; sleep 0.1; done
    ! kill -0 "$player" 2>/dev/null || { echo "the program did not end"; cat "$x11_work/player.log"; exit 1; }
    list=$(tr -d '\r' <"$settings/mptemp.m3u" | xargs -d '\n' -n1 basename | tr '\n' ' ')
}

# Delete on the clicked row b.
xdotool mousemove "$row_x" "$(row_y 1)" click 1
sleep 0.3
xdotool key Delete
sleep 0.3

# Drag row a (0) onto row e (3): a lands in e's place.
xdotool mousemove "$row_x" "$(row_y 0)" mousedown 1
for step in 4 12 20 30; do
    xdotool mousemove "$row_x" $(($(row_y 0) + step))
    sleep 0.05
done
xdotool mousemove "$row_x" "$(row_y 3)"
sleep 0.2
xdotool mouseup 1
sleep 0.3
import -window root "$artefacts/list_edits_after_drag.png"

# The dragged entry stays selected where it landed: Enter plays it.
xdotool key Return
caption=""
for _ in $(seq 100); do
    caption=$(xdotool getwindowname "$window")
    [[ "$caption" == *a-fir* ]] && break
    sleep 0.1
done
[[ "$caption" == *a-fir* ]] || { echo "Enter after the drag did not play the dragged entry: caption '$caption'"; cat "$x11_work/player.log"; exit 1; }

# Ctrl+J, a part of a name in another case, Enter: that entry plays, and the caption types out
# its name.
xdotool key ctrl+j
dialog=$(x11_wait_window '^Найти в плейлисте$' 20)
[ -n "$dialog" ] || { echo "Ctrl+J showed no dialog"; xwininfo -root -tree; exit 1; }
xdotool type --delay 50 "FIFTH"
sleep 0.3
import -window root "$artefacts/list_edits_jump.png"
xdotool key Return
caption=""
for _ in $(seq 100); do
    caption=$(xdotool getwindowname "$window")
    [[ "$caption" == *e-fif* ]] && break
    sleep 0.1
done
[[ "$caption" == *e-fif* ]] || { echo "the found entry did not play: caption '$caption'"; cat "$x11_work/player.log"; exit 1; }

# The right button on row c (0): its menu, Down to "Убрать из плейлиста", Enter.
xdotool mousemove "$row_x" "$(row_y 0)" click 3
menu=""
for _ in $(seq 100); do
    for id in $(x11_visible_windows --pid "$player"); do
        [ "$id" != "$window" ] && menu=$id && break
    done
    [ -n "$menu" ] && break
    sleep 0.1
done
[ -n "$menu" ] || { echo "the right button showed no menu"; xwininfo -root -tree; exit 1; }
import -window root "$artefacts/list_edits_menu.png"
xdotool key Down Down Return
sleep 0.3

x11_find_main_window "$x11_work/player.log"
read -r _ _ width height < <(x11_client_geometry "$window")
[ "$width" = 402 ] && [ "$height" = 415 ] || { echo "the window is ${width}x$height, not 402x415"; exit 1; }

# Ctrl+Z brings row c back where it was.
xdotool key ctrl+z
sleep 0.3
close_and_read_list
expected="c-third.mp3 d-fourth.mp3 e-fifth.mp3 a-first.mp3 f-sixth.mp3 "
[ "$list" = "$expected" ] || { echo "saved list '$list', expected '$expected'"; cat "$x11_work/player.log"; exit 1; }

# Once more without the undo: the menu's removal stays in the saved list.
start_and_activate "$x11_work/player-2.log"
xdotool mousemove "$row_x" "$(row_y 0)" click 3
sleep 0.5
xdotool key Down Down Return
sleep 0.3
close_and_read_list
expected="d-fourth.mp3 e-fifth.mp3 a-first.mp3 f-sixth.mp3 "
[ "$list" = "$expected" ] || { echo "saved list '$list', expected '$expected'"; cat "$x11_work/player-2.log"; exit 1; }
echo "Delete, a drag, Ctrl+J and the rows' menu edit the list as the user meant"
