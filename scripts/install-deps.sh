#!/usr/bin/env bash
# Installs the Debian packages the player needs, when they are missing:
#   scripts/install-deps.sh run    what building and running the player needs (`make run`)
#   scripts/install-deps.sh deb    that and what building its Debian package needs (`make deb`)
#   scripts/install-deps.sh test   all that and what the tests and benchmarks need (`make test`;
#                                  the default)
# Uses sudo when not run as root. Does nothing when everything is already there.
set -euo pipefail

run_packages=(
    # build
    g++ cmake ninja-build pkg-config ccache qt6-base-dev libmpv-dev libjpeg62-turbo-dev libx11-dev
    # fonts: Liberation Serif stands for Times New Roman; fonts-wine brings a bitmap MS Sans Serif
    fonts-dejavu-core fonts-liberation2 fonts-wine
    # MIDI through FluidSynth with a General MIDI SoundFont (the larger one preferred when present)
    libfluidsynth-dev timgm6mb-soundfont fluid-soundfont-gm
    # what a file says of itself (tags, length, bit rate) without playing it
    libavformat-dev
    # the standard dialogs in the user's language
    qt6-translations-l10n
)

deb_packages=(
    # the package's dependencies worked out from the program's libraries (dpkg-shlibdeps, which
    # asks file what each file is)
    dpkg-dev file
)

test_packages=(
    # a real X server with a window manager, sound without a sound card, media generation,
    # screenshots and their checks
    xvfb xauth openbox x11-utils xdotool wmctrl imagemagick pulseaudio pulseaudio-utils ffmpeg python3 python3-pil
    # the requests the program sends to the X server, watched while it is paused
    xtrace
    # a session manager of the X session protocol, built for the test of checkpoints and logout
    libsm-dev libice-dev
    # the desktop's ways in: MPRIS and one instance over the session bus, tested with playerctl
    # on a private bus; the desktop entry and metainfo checked; the Debian package checked against
    # Debian's policy (lintian) and for its hardening (devscripts' hardening-check, below)
    dbus playerctl desktop-file-utils appstream lintian
    # a Russian locale for the tests
    locales
    # benchmarks: the mpv command-line player as the floor of playback cost; the sound server's
    # client library to time the moment a stream starts
    mpv libpulse-dev
    # sanitizers and fuzzing
    clang libclang-rt-14-dev
    # a mount that stops answering, made by the tests in user space
    fuse3 python3-fusepy
)

# Installed without what they recommend: devscripts recommends a Debian developer's whole kit
# (keyrings, upload tools, several hundred megabytes), and the tests use hardening-check alone.
test_packages_alone=(devscripts)

case "${1:-test}" in
    run) packages=("${run_packages[@]}"); alone=() ;;
    deb) packages=("${run_packages[@]}" "${deb_packages[@]}"); alone=() ;;
    test) packages=("${run_packages[@]}" "${deb_packages[@]}" "${test_packages[@]}")
          alone=("${test_packages_alone[@]}") ;;
    *) echo "usage: $0 [run|deb|test]" >&2; exit 2 ;;
esac

missing_of() {
    for package in "$@"; do
        status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
        [ "$status" = "install ok installed" ] || echo "$package"
    done
}
mapfile -t missing < <(missing_of "${packages[@]}")
mapfile -t missing_alone < <(missing_of "${alone[@]}")
[ ${#missing[@]} -eq 0 ] && [ ${#missing_alone[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]} ${missing_alone[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
[ ${#missing[@]} -eq 0 ] || $sudo apt-get install -y -qq "${missing[@]}"
[ ${#missing_alone[@]} -eq 0 ] || $sudo apt-get install -y -qq --no-install-recommends "${missing_alone[@]}"
