#!/usr/bin/env bash
# Installs the Debian packages the player needs to build, run and test, when they are missing.
# Uses sudo when not run as root. Does nothing when everything is already there.
set -euo pipefail

packages=(
    # build
    g++ cmake ninja-build pkg-config ccache qt6-base-dev libmpv-dev libjpeg62-turbo-dev libx11-dev
    # fonts: Liberation Serif stands for Times New Roman; fonts-wine brings a bitmap MS Sans Serif
    fonts-dejavu-core fonts-liberation2 fonts-wine
    # tests: a real X server with a window manager, sound without a sound card, media generation,
    # screenshots and their checks
    xvfb xauth openbox x11-utils xdotool wmctrl imagemagick pulseaudio pulseaudio-utils ffmpeg python3 python3-pil
    # the requests the program sends to the X server, watched while it is paused
    xtrace
    # a session manager of the X session protocol, built for the test of checkpoints and logout
    libsm-dev libice-dev
    # the desktop's ways in: MPRIS and one instance over the session bus, tested with playerctl
    # on a private bus; the desktop entry, metainfo and Debian package checked and built (and the
    # package checked against Debian's policy)
    dbus playerctl desktop-file-utils appstream dpkg-dev file lintian
    # MIDI through FluidSynth with a General MIDI SoundFont (the larger one preferred when present)
    libfluidsynth-dev timgm6mb-soundfont fluid-soundfont-gm
    # the standard dialogs in the user's language; a Russian locale for the tests
    qt6-translations-l10n locales
    # benchmarks: the mpv command-line player as the floor of playback cost; the sound server's
    # client library to time the moment a stream starts
    mpv libpulse-dev
    # sanitizers and fuzzing
    clang libclang-rt-14-dev
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}"
