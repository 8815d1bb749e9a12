#!/usr/bin/env bash
# The real program on a real X server with a window manager, at 100 % and at 200 %
# (QT_SCALE_FACTOR): at 200 % the window is 804 x 830, every control lies where the 100 % window's
# lies, doubled; the text of a playlist row is about twice as tall; and the picture buttons show
# art drawn at twice the size, not the 100 % bitmaps with each pixel doubled. At both scales Tab
# brings a focus mark to a picture button and Ctrl+Q closes the window. The screenshots are kept
# in the artefacts folder.
set -euo pipefail
program=$1
artefacts=$2
mkdir -p "$artefacts"
source "$(dirname "$0")/../support/x11-session.sh"

x11_start 1920x1200
# A busy core beside the player, as on a loaded desktop: everything below waits on what it sees.
yes >/dev/null &
x11_pids+=($!)
export XDG_CONFIG_HOME="$x11_work/config"
mkdir -p "$XDG_CONFIG_HOME/brovex-player" "$x11_work/music"
for name in "Alpha one" "Bravo two" "Charlie three"; do
    : >"$x11_work/music/$name.mp3"
    echo "$x11_work/music/$name.mp3" >>"$XDG_CONFIG_HOME/brovex-player/mptemp.m3u"
done

for scale in 1 2; do
    QT_SCALE_FACTOR=$scale x11_start_player "$program" "$x11_work/player_$scale.log"
    # The playlist of the last run is in the list once the start-up panel is gone.
    for _ in $(seq 100); do
        import -window "$window" "$artefacts/scale_$scale.png"
        /usr/bin/python3 -c "
import sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert('RGB')
s = int(sys.argv[2])
sys.exit(0 if shot.getpixel((150 * s, 200 * s)) == (0, 128, 255) else 1)" "$artefacts/scale_$scale.png" "$scale" && break
        sleep 0.2
    done
    read -r x y width height < <(x11_client_geometry "$window")
    echo "scale $scale: window $window at $x,$y size ${width}x$height"
    [ "$width" = $((402 * scale)) ] && [ "$height" = $((415 * scale)) ] ||
        { echo "client area is ${width}x$height at scale $scale"; cat "$x11_work/player_$scale.log"; exit 1; }
    # Tab from the keyboard (XTEST to the focused window) reaches the logo, a picture button: a
    # dotted focus mark shows along its top edge, where the window is black without it.
    xdotool windowactivate --sync "$window"
    marked=no
    for _ in $(seq 25); do
        xdotool key Tab
        import -window "$window" "$x11_work/focus.png"
        if /usr/bin/python3 -c "
import sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert('RGB')
s = int(sys.argv[2])
sys.exit(0 if any(shot.getpixel((x, 31 * s)) == (255, 255, 255) for x in range(314 * s, 378 * s)) else 1)" \
            "$x11_work/focus.png" "$scale"; then
            marked=yes
            cp "$x11_work/focus.png" "$artefacts/scale_${scale}_logo_focused.png"
            break
        fi
    done
    [ "$marked" = yes ] || { echo "Tab never showed a focus mark on the logo at scale $scale"; exit 1; }
    # Closed from the keyboard, as a user would.
    xdotool key ctrl+q
    for _ in $(seq 100); do kill -0 "$player" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$player" 2>/dev/null; then echo "Ctrl+Q did not close the window"; exit 1; fi
done

/usr/bin/python3 - "$artefacts/scale_1.png" "$artefacts/scale_2.png" <<'PY'
import sys
from PIL import Image
one, two = (Image.open(path).convert("RGB") for path in sys.argv[1:3])
failed = []

def box_of(shot, belongs, area):
    """The bounding box of the pixels inside an area of the shot that belong to a control."""
    x0, y0, x1, y1 = area
    hits = [(x, y) for y in range(y0, y1) for x in range(x0, x1) if belongs(shot.getpixel((x, y)))]
    if not hits:
        return None
    xs, ys = [p[0] for p in hits], [p[1] for p in hits]
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1

# Control rectangles, found by their colours, at 100 % and at 200 %. The playlist is its blues:
# background, frame and the selected row.
controls = {"title band": (lambda c: c == (30, 30, 30), (0, 0, 402, 24)),
            "playlist": (lambda c: c[2] >= 180 and c[0] < 80, (0, 24, 300, 350)),
            "seek bar": (lambda c: c == (128, 128, 255), (0, 396, 402, 415))}
for name, (belongs, area) in controls.items():
    small = box_of(one, belongs, area)
    large = box_of(two, belongs, tuple(2 * v for v in area))
    expected = tuple(2 * v for v in small) if small else None
    print(f"{name}: {small} at 100 %, {large} at 200 %")
    if not small or not large or max(abs(a - b) for a, b in zip(large, expected)) > 2:
        failed.append(f"{name} is {large} at 200 %, expected about {expected}")

# The second row's text (the first is selected): its dark pixels' height on the blue list.
def text_rows(shot, s):
    rows = [y for y in range(38 * s, 51 * s)
            if any(sum(shot.getpixel((x, y))) < 200 for x in range(8 * s, 290 * s))]
    return (max(rows) - min(rows) + 1) if rows else 0
small, large = text_rows(one, 1), text_rows(two, 2)
print(f"a row's text is {small} px tall at 100 %, {large} px at 200 %")
if not small or not 1.5 <= large / small <= 2.6:
    failed.append(f"row text {small} -> {large} px is not about twice as tall")

# The picture buttons of the bottom row at 200 %: art with each pixel doubled is made of uniform
# 2 x 2 blocks; art drawn at 2x is not.
blocks = uniform = 0
for y in range(352 * 2, 377 * 2, 2):
    for x in range(8 * 2, 236 * 2, 2):
        block = {two.getpixel((x + dx, y + dy)) for dx in (0, 1) for dy in (0, 1)}
        blocks += 1
        uniform += len(block) == 1
print(f"{uniform} of {blocks} 2x2 blocks of the button row are uniform")
# The flat faces and the black gaps between the buttons are uniform in any art; doubled pixels
# would make every block uniform.
if uniform > 0.85 * blocks:
    failed.append("the buttons show doubled 1x pixels")

print("\n".join(failed) or "the window at 200 % is the window at 100 %, doubled, with 2x art and text")
sys.exit(1 if failed else 0)
PY
