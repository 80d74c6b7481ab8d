#!/usr/bin/env bash
# The Standalone app as a user meets it:
# - without a display it prints one line that says so and exits non-zero
#   instead of running on unseen;
# - on an X display (a private Xvfb when none is set) it opens its window
#   titled ORVA9 with the front panel in it and keeps running until closed;
# - with no audio device to open, the window's title bar says so;
# - the audio input is live on a first start, and the bar that tells of the
#   feedback mute shows only once the user has set that mute;
# - with a JACK server running (JACK's dummy driver, under a private server
#   name) the app plays through JACK (not for an emulated app, see below).
# ALSA is given an empty configuration, so that the machine's sound cards
# cannot change what the app finds.
#
# ORVA9_TARGET_EMULATOR, when set, is put in front of the app (qemu for the
# arm64 build).
set -euo pipefail
app="$1"
[ -x "$app" ] || { echo "missing Standalone app $app"; exit 1; }

work="$(mktemp -d)"
jack_pid=""
cleanup() {
    [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

# No display: one clear line and a failure status, well before the timeout.
if [ -z "${ORVA9_IN_XVFB:-}" ]; then
    for display in "" ":987"; do
        rc=0
        HOME="$work" DISPLAY="$display" timeout 20 ${ORVA9_TARGET_EMULATOR:-} "$app" >"$work/nodisplay.log" 2>&1 || rc=$?
        lines="$(grep -c . "$work/nodisplay.log" || true)"
        if [ "$rc" -eq 0 ] || [ "$rc" -eq 124 ] || [ "$lines" -ne 1 ] || ! grep -qi 'no display' "$work/nodisplay.log"; then
            fail "DISPLAY='$display': exit $rc, $lines lines:"; cat "$work/nodisplay.log"
        fi
    done
    [ $status -eq 0 ] || exit 1
    echo "without a display: $(cat "$work/nodisplay.log")"
fi

if [ -z "${ORVA9_IN_XVFB:-}" ]; then
    command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is missing"; exit 1; }
    trap - EXIT; rm -rf "$work"
    ORVA9_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi
for tool in xdotool convert import jackd jack_lsp jack_wait; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing"; exit 1; }
done

# Pixels of the window picture in a region whose colour matches an awk test on r, g, b.
count_pixels() { # <png> <geometry> <awk condition>
    convert "$1" -crop "$2" +repage -depth 8 txt:- \
        | awk -F'[(),]+' "NR > 1 { r = \$3 + 0; g = \$4 + 0; b = \$5 + 0; if ($3) n++ } END { print n + 0 }"
}
# The red "no audio device" notice, right of the Options button in the title bar.
notice_pixels() { count_pixels "$1" 400x20+80+3 'r > 180 && g < 110 && b < 110'; }
# The feedback-mute bar, light yellow, across the window below the title bar.
mute_bar_pixels() { count_pixels "$1" 400x20+300+31 'r > 240 && g > 240 && b > 190 && b < 225'; }

# run_app <name> [settings file]: starts the app with a fresh HOME, waits for
# its window, checks the front panel is in it, keeps a picture in $work/<name>.png.
app_pid=""
run_app() {
    local name="$1" settings="${2:-}" home="$work/$1"
    mkdir -p "$home/.config"
    [ -z "$settings" ] || cp "$settings" "$home/.config/ORVA9.settings"
    ALSA_CONFIG_PATH=/dev/null HOME="$home" XDG_CONFIG_HOME="$home/.config" ${ORVA9_TARGET_EMULATOR:-} "$app" >"$home/log" 2>&1 &
    app_pid=$!

    local window=""
    for _ in $(seq 1 100); do
        window="$(xdotool search --onlyvisible --name '^ORVA9$' 2>/dev/null | head -n1 || true)"
        [ -n "$window" ] && break
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.2
    done
    if [ -z "$window" ]; then
        fail "$name: no window titled ORVA9 appeared"; cat "$home/log"; return 1
    fi

    # A window manager-less X server maps the window before the app has sized
    # it to the panel, and a busy machine makes that gap long: wait for the
    # panel's shape for up to 20 s before judging it.
    local geometry w h
    for _ in $(seq 1 100); do
        geometry="$(xdotool getwindowgeometry "$window" 2>/dev/null || true)"
        read -r w h <<<"$(sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p' <<<"$geometry")"
        [ "${w:-0}" -ge 600 ] && [ "${w:-0}" -gt $((3 * ${h:-0})) ] && break
        sleep 0.2
    done
    echo "$name: ${w}x${h}"
    # The panel is a wide rack unit: even with the title and notice bars the
    # window is more than three times as wide as it is high.
    if [ "${w:-0}" -lt 600 ] || [ "${h:-0}" -lt 100 ] || [ "${w:-0}" -le $((3 * ${h:-0})) ]; then
        fail "$name: the window does not show the front panel: ${w}x${h}"
    fi
    sleep 1.5
    import -window "$window" "$work/$name.png"
    kill -0 "$app_pid" 2>/dev/null || fail "$name: the app exited while its window was open"
}
stop_app() {
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}

# 1. First start, no audio device at all: the notice, and the input is live.
if run_app first; then
    n="$(notice_pixels "$work/first.png")"; m="$(mute_bar_pixels "$work/first.png")"
    echo "first: notice $n px, mute bar $m px"
    [ "$n" -ge 40 ] || fail "first: the window does not say that no audio device is open"
    [ "$m" -lt 100 ] || fail "first: the input is muted on a first start"
fi
stop_app

# 2. The user has set the feedback mute: the bar says so.
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="shouldMuteInput" val="1"/>\n</PROPERTIES>\n' >"$work/muted.settings"
if run_app muted "$work/muted.settings"; then
    m="$(mute_bar_pixels "$work/muted.png")"
    echo "muted: mute bar $m px"
    [ "$m" -ge 4000 ] || fail "muted: no bar tells that the input is muted"
fi
stop_app

# 3. A JACK server: the app opens it, its ports appear, and no notice.
# Not for an emulated app: JACK's clients share the server's memory
# structures, so an arm64 app cannot use the build machine's amd64 server
# (its libjack reads them wrongly and the app crashes).
export JACK_DEFAULT_SERVER="orva9-test-$$"
if [ -n "${ORVA9_TARGET_EMULATOR:-}" ]; then
    echo "jack: not run under $ORVA9_TARGET_EMULATOR (an emulated JACK client cannot use the host's JACK server)"
else
    jackd -r -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
    jack_pid=$!
    if ! jack_wait -w -t 10 >/dev/null 2>&1; then
        fail "the JACK dummy server did not start:"; cat "$work/jackd.log"
    elif run_app jack; then
        ports=""
        for _ in $(seq 1 25); do
            ports="$(jack_lsp 2>/dev/null | grep -c '^ORVA9:' || true)"
            [ "$ports" -ge 4 ] && break
            sleep 0.2
        done
        n="$(notice_pixels "$work/jack.png")"
        echo "jack: $ports ORVA9 ports, notice $n px"
        [ "$ports" -ge 4 ] || { fail "jack: the app did not open the JACK server"; jack_lsp 2>&1 || true; }
        [ "$n" -lt 10 ] || fail "jack: the window says no audio device is open although JACK is"
    fi
fi
stop_app

if [ $status -ne 0 ]; then
    for log in "$work"/*/log; do echo "== $log"; cat "$log"; done
fi
exit $status
