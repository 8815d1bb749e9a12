#!/usr/bin/env bash
# The playlist's row hints on a real X server with a window manager, driven by real pointer motion.
# Resting the pointer on a row's text shows the row's full path over the row; a second later it is
# still there, in the hint colour (lime, not the list's blue); it stays while the pointer moves
# along the row, also past the end of its text; on the next row it shows that row's path; below the
# last row it goes. A picture button keeps its own hint, below the pointer. Run once as it is and
# once beside a CPU hog.
set -euo pipefail
program=$1
artefacts=$2
mkdir -p "$artefacts"
source "$(dirname "$0")/../support/x11-session.sh"

x11_start
x11_settings_folder
music="$x11_work/music"
mkdir -p "$settings" "$music"
# Names of different lengths, so that each row's hint has a width of its own.
names=("one.mp3" "the second track, with a much longer name than the others.mp3" "third track.mp3" "4.mp3")
for name in "${names[@]}"; do
    touch "$music/$name"
    printf '%s\n' "$music/$name" >>"$settings/mptemp.m3u"
done

# The name view (ListBox2) at (6,25) in the client area, a frame of 1 px, rows of 13 px.
row_top() { echo $((25 + 1 + 13 * $1)); }
# Moves the pointer to a point of the client area and lets it rest there.
point_at() { xdotool mousemove $((client_x + $1)) $((client_y + $2)); }

# Prints "id x y width height" of the hint window showing, or nothing: a visible window of the
# player that is not its main window.
hint_window() {
    local id x y w h
    for id in $(x11_visible_windows --pid "$player"); do
        [ "$id" = "$window" ] && continue
        # The window may go between the search and this look at it.
        read -r x y w h < <(x11_client_geometry "$id" 2>/dev/null) || continue
        [ "${w:-0}" -gt 1 ] && [ "${h:-0}" -gt 1 ] && echo "$id $x $y $w $h" && return
    done
    return 0
}

# Waits until a hint shows with its top at the given screen row (any row when none is given) and
# sets $hint to it; fails when none comes within 20 s. It sets a variable rather than printing,
# since its exit must end the script, not a command substitution's subshell.
wait_for_hint() {
    local top=${1:-}
    hint=""
    for _ in $(seq 200); do
        hint=$(hint_window)
        if [ -n "$hint" ] && { [ -z "$top" ] || [ "$(cut -d' ' -f3 <<<"$hint")" = "$top" ]; }; then
            return
        fi
        sleep 0.1
    done
    echo "no hint with its top at ${top:-any row} came; showing: ${hint:-none}" >&2
    xwininfo -root -tree >&2 || true
    exit 1
}

# A second after it showed, the same hint window is still there at the same place, and in the
# hint colour on the screenshot.
expect_hint_stays() {
    local hint=$1 shot=$2
    sleep 1
    local now
    now=$(hint_window)
    [ "$now" = "$hint" ] || { echo "$shot: the hint '$hint' did not stay: now '${now:-none}'"; exit 1; }
    import -window root "$artefacts/$shot.png"
    read -r _ x y w h <<<"$hint"
    /usr/bin/python3 - "$artefacts/$shot.png" "$x" "$y" "$w" "$h" "$shot" <<'PY'
import sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert("RGB")
x, y, w, h = map(int, sys.argv[2:6])
pixels = [shot.getpixel((px, py)) for px in range(x, x + w) for py in range(y, y + h)]
def share(colour):
    return sum(max(abs(a - b) for a, b in zip(p, colour)) <= 8 for p in pixels) / len(pixels)
lime, blue = share((0, 255, 0)), share((0, 128, 255))
print(f"{sys.argv[6]}: hint {w}x{h} at {x},{y}: {lime:.0%} lime, {blue:.0%} list blue")
sys.exit(0 if lime > 0.5 and blue < 0.05 else 1)
PY
}

scenario() {
    local run=$1
    x11_start_player "$program" "$x11_work/player-$run.log"
    # Qt shows hints only in the active window; openbox activates a new window, as a click would.
    xdotool windowactivate --sync "$window"
    read -r client_x client_y _ _ < <(x11_client_geometry "$window")

    # Row 1, over its text: the hint lies over the row, at the list's left edge (the viewport's
    # corner, inside the list's frame), and stays.
    point_at 30 $(($(row_top 1) + 6))
    local first
    wait_for_hint $((client_y + $(row_top 1)))
    first=$hint
    [ "$(cut -d' ' -f2 <<<"$first")" = $((client_x + 7)) ] ||
        { echo "$run: hint not at the list's left edge: $first"; exit 1; }
    expect_hint_stays "$first" "row_hint_${run}_row1"

    # Along the same row, to the right and lower in the row: the same hint stays.
    point_at 200 $(($(row_top 1) + 11))
    expect_hint_stays "$first" "row_hint_${run}_row1_along"

    # The next row shows its own path (another width), over that row.
    point_at 60 $(($(row_top 2) + 6))
    local second
    wait_for_hint $((client_y + $(row_top 2)))
    second=$hint
    [ "$(cut -d' ' -f4 <<<"$second")" != "$(cut -d' ' -f4 <<<"$first")" ] ||
        { echo "$run: row 2 shows a hint as wide as row 1's: $second"; exit 1; }
    expect_hint_stays "$second" "row_hint_${run}_row2"
    # Past the end of the row's short text, near the list's right edge: still the row's hint.
    point_at 280 $(($(row_top 2) + 2))
    expect_hint_stays "$second" "row_hint_${run}_row2_past_text"

    # Below the last row there is no hint.
    point_at 60 300
    for _ in $(seq 100); do [ -z "$(hint_window)" ] && break; sleep 0.1; done
    [ -z "$(hint_window)" ] || { echo "$run: a hint stays below the last row: $(hint_window)"; exit 1; }

    # The clear button's hint, below the pointer, in the hint colour as well.
    point_at 92 387
    local button
    wait_for_hint
    button=$hint
    [ "$(cut -d' ' -f3 <<<"$button")" -gt $((client_y + 387)) ] ||
        { echo "$run: the button's hint is not below the pointer: $button"; exit 1; }
    expect_hint_stays "$button" "row_hint_${run}_button"

    kill "$player"
    wait "$player" || true
    echo "$run: row hints stay, follow the rows and are lime"
}

scenario plain
sh -c 'while :; do :; done' &
x11_pids+=($!)
scenario cpu_hog
