#!/usr/bin/env bash
# The Standalone app starts, opens its window titled ORVA9 on an X display
# (a private Xvfb when none is set) with the front panel in it, and keeps
# running until it is closed.
set -euo pipefail
app="$1"
[ -x "$app" ] || { echo "missing Standalone app $app"; exit 1; }

if [ -z "${DISPLAY:-}" ] && [ -z "${ORVA9_IN_XVFB:-}" ]; then
    command -v xvfb-run >/dev/null 2>&1 || { echo "no DISPLAY and no xvfb-run"; exit 1; }
    ORVA9_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi
command -v xdotool >/dev/null 2>&1 || { echo "xdotool is missing"; exit 1; }

# Its settings (audio device choice) go to a private HOME.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
HOME="$home" XDG_CONFIG_HOME="$home/.config" "$app" >"$home/log" 2>&1 &
pid=$!

window=""
for _ in $(seq 1 100); do
    window="$(xdotool search --onlyvisible --name '^ORVA9$' 2>/dev/null | head -n1 || true)"
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done

status=0
if [ -z "$window" ]; then
    echo "no window titled ORVA9 appeared"; status=1
else
    geometry="$(xdotool getwindowgeometry "$window")"
    echo "$geometry"
    size="$(sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p' <<<"$geometry")"
    read -r w h <<<"$size"
    # The panel is a wide rack unit: even with the title and settings bars
    # the window is more than three times as wide as it is high.
    if [ "${w:-0}" -lt 600 ] || [ "${h:-0}" -lt 100 ] || [ "${w:-0}" -le $((3 * ${h:-0})) ]; then
        echo "the window does not show the front panel: ${w}x${h}"; status=1
    fi
    sleep 1
    kill -0 "$pid" 2>/dev/null || { echo "the app exited while its window was open"; status=1; }
fi

kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
[ $status -eq 0 ] || cat "$home/log"
exit $status
