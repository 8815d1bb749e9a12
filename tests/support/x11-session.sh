# Sourced by end-to-end scripts: a private X server (Xvfb) with the openbox window manager, and
# helpers to wait for and look at the player's window. Everything started here ends with the script.

x11_work=$(mktemp -d)
x11_pids=()

# A process the script stopped (SIGSTOP) acts on SIGTERM only once resumed, so each one is also
# sent SIGCONT; whatever has not ended ten seconds later (a player waiting on a box at its close,
# say) is killed, so that a failing script ends instead of waiting for ever.
x11_cleanup() {
    local pid
    for pid in "${x11_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        kill -CONT "$pid" 2>/dev/null || true
    done
    for _ in $(seq 100); do
        x11_any_running || break
        sleep 0.1
    done
    for pid in "${x11_pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$x11_work"
}

# True while one of the processes started here runs (a child that has ended but has not been
# waited for yet counts as ended).
x11_any_running() {
    local pid state
    for pid in "${x11_pids[@]}"; do
        state=$(ps -o stat= -p "$pid" 2>/dev/null | cut -c1 || true)
        [ -n "$state" ] && [ "$state" != Z ] && return 0
    done
    return 1
}
trap x11_cleanup EXIT

# Starts Xvfb on a free display, with no window manager; exports DISPLAY. The screen is 1024x768
# unless a size is given (WIDTHxHEIGHT).
x11_start_server() {
    Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp 3>"$x11_work/display" 2>"$x11_work/xvfb.log" &
    x11_pids+=($!)
    for _ in $(seq 100); do [ -s "$x11_work/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(cat "$x11_work/display")"
}

# Starts Xvfb on a free display and openbox on it; exports DISPLAY and sets $x11_openbox (its pid).
# Takes the screen size as x11_start_server does.
x11_start() {
    x11_start_server "$@"
    # openbox announces itself on the root window before it has finished starting, and a window
    # mapped in between can stay unmanaged and unmapped; its start-up command runs once it manages
    # windows.
    openbox --sm-disable --startup "touch $x11_work/wm-ready" >"$x11_work/openbox.log" 2>&1 &
    x11_openbox=$!
    x11_pids+=($!)
    for _ in $(seq 300); do [ -e "$x11_work/wm-ready" ] && break; sleep 0.1; done
    # Without a window manager the window's place, caption and focus would prove nothing.
    if [ ! -e "$x11_work/wm-ready" ]; then
        echo "openbox did not become ready within 30 s"
        cat "$x11_work/openbox.log"
        exit 1
    fi
}

# Starts a PulseAudio server of the script's own whose only output is a null sink of the given
# name, so that sound plays (and can be watched) without a sound card; exports XDG_RUNTIME_DIR, where
# programs find the server. Ends the script when the server does not start within ten seconds.
x11_start_null_sink() {
    export XDG_RUNTIME_DIR="$x11_work/runtime"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes \
        -L "module-null-sink sink_name=$1" -L module-native-protocol-unix >"$x11_work/pulse.log" 2>&1 &
    x11_pids+=($!)
    for _ in $(seq 100); do pactl info >/dev/null 2>&1 && return 0; sleep 0.1; done
    echo "PulseAudio did not start:"
    cat "$x11_work/pulse.log"
    exit 1
}

# Gives the program a settings folder of the script's own, not the user's: exports XDG_CONFIG_HOME
# and sets $settings to the program's folder in it, which is made.
x11_settings_folder() {
    export XDG_CONFIG_HOME="$x11_work/config"
    settings="$XDG_CONFIG_HOME/brovex-player"
    mkdir -p "$settings"
}

# Prints the ids of the visible windows that xdotool finds with the given search options, one a
# line, or nothing when there are none. A window that goes away while xdotool walks the tree ends
# xdotool with an X error (BadWindow) and a list cut short; the search is then made again, so
# that a window closing elsewhere is never taken for no window or fewer windows.
x11_visible_windows() {
    local found
    for _ in $(seq 50); do
        if found=$(xdotool search --onlyvisible "$@" 2>"$x11_work/search.err"); then
            echo "$found"
            return 0
        fi
        # Nothing found is no error: xdotool says nothing then.
        [ -s "$x11_work/search.err" ] || return 0
        sleep 0.1
    done
    echo "xdotool search $* kept failing:" >&2
    cat "$x11_work/search.err" >&2
    return 1
}

# Waits until a visible window whose title matches the pattern is mapped; prints its id, or
# nothing when none came within the given seconds (a minute when none are given).
x11_wait_window() {
    local id
    for _ in $(seq $((${2:-60} * 10))); do
        id=$(x11_visible_windows --name "$1" | head -n 1 || true)
        [ -n "$id" ] && echo "$id" && return 0
        sleep 0.1
    done
    return 0
}

# Waits until no visible window's title matches the pattern; false when one is still there after
# thirty seconds.
x11_wait_window_gone() {
    for _ in $(seq 300); do
        [ -z "$(x11_visible_windows --name "$1")" ] && return 0
        sleep 0.1
    done
    return 1
}

# Starts the program with its output in the log and waits for its window; sets $player (the pid)
# and $window. When no window comes, shows the window tree and the log, and ends the script.
x11_start_player() {
    local program=$1 log=$2
    "$program" >"$log" 2>&1 &
    player=$!
    x11_pids+=("$player")
    window=$(x11_wait_window '^Brovex Player')
    if [ -z "$window" ]; then
        echo "the player's window never appeared"
        xwininfo -root -tree || true
        cat "$log"
        exit 1
    fi
}

# Waits for the player's main window, the program's visible window of the designed width (its
# caption may be anything by then, even empty, and an error box may come too); sets $window. When
# none comes within a minute, shows the log and ends the script.
x11_find_main_window() {
    local log=$1 candidate
    window=""
    for _ in $(seq 600); do
        for candidate in $(xdotool search --onlyvisible --classname brovex-player 2>/dev/null); do
            [ "$(x11_client_geometry "$candidate" | cut -d' ' -f3)" = 402 ] && window=$candidate && return 0
        done
        sleep 0.1
    done
    echo "the player's window never appeared"
    cat "$log"
    exit 1
}

# Prints "x y width height" of a window's client area on the screen.
x11_client_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                             /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}

# Prints "x y" of the corner of a window's frame: its client area less the frame's left and top
# extents (as the window manager publishes them); nothing while the frame is not there yet.
x11_frame_corner() {
    local extents left top x y
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/^.* = //p' | tr -d ',')
    [ -n "$extents" ] || return 0
    read -r left _ top _ <<<"$extents"
    read -r x y _ _ < <(x11_client_geometry "$1")
    echo "$((x - left)) $((y - top))"
}

# Waits up to 15 s until the frame of window $1 stands at the corner $2 ("x y"), as a window
# manager on a busy machine may take a while; prints the corner where it stands then.
x11_wait_frame_at() {
    local now=""
    for _ in $(seq 150); do
        now=$(x11_frame_corner "$1")
        [ "$now" = "$2" ] && break
        sleep 0.1
    done
    echo "$now"
}
