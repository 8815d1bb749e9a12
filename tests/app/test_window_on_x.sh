#!/usr/bin/env bash
# The real program on a real X server with a window manager: it maps its fixed 402 x 415 window
# with the designed caption, black, with the title band, the playlist and the seek bar in place.
# The screenshot is kept in the artefacts folder.
set -euo pipefail
program=$1
artefacts=$2
mkdir -p "$artefacts"
source "$(dirname "$0")/../support/x11-session.sh"

x11_start
x11_settings_folder
x11_start_player "$program" "$x11_work/player.log"
sleep 1
read -r x y width height < <(x11_client_geometry "$window")
title=$(xdotool getwindowname "$window")
import -window root "$artefacts/window_on_x.png"

echo "window $window at $x,$y size ${width}x$height title '$title'"
[ "$width" = 402 ] && [ "$height" = 415 ] || { echo "client area is ${width}x$height, not 402x415"; exit 1; }
[ "$title" = "Brovex Player (regisry version)" ] || { echo "unexpected caption '$title'"; exit 1; }

/usr/bin/python3 - "$artefacts/window_on_x.png" "$x" "$y" <<'PY'
import sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert("RGB")
left, top = int(sys.argv[2]), int(sys.argv[3])
def at(px, py): return shot.getpixel((left + px, top + py))
checks = {
    "title band":          ((200, 20), (30, 30, 30)),
    "playlist background": ((150, 200), (0, 128, 255)),
    "seek bar":            ((200, 401), (128, 128, 255)),
    "black window":        ((350, 165), (0, 0, 0)),
}
failed = [f"{name} at {point} is {at(*point)}, expected {colour}"
          for name, (point, colour) in checks.items()
          if max(abs(a - b) for a, b in zip(at(*point), colour)) > 8]
print("\n".join(failed) or "layout colours as designed")
sys.exit(1 if failed else 0)
PY
