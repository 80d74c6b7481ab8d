#!/usr/bin/env bash
# Runs a test command with an X display: the caller's, or else a private Xvfb
# on a free display number well away from :0 (where JUCE processes without a
# DISPLAY of their own look for a server, and would go down with ours).
set -u
if [ -n "${DISPLAY:-}" ] || ! command -v Xvfb >/dev/null 2>&1; then
    exec "$@"
fi

log="$(mktemp)"
xvfb=""
number=""
for n in $(seq 141 190); do
    { [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; } && continue
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp -noreset >"$log" 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.05
    done
    # A server that lost the race for this number exits at once: look twice.
    sleep 0.2
    if kill -0 "$xvfb" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
        number=$n
        break
    fi
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    xvfb=""
done
if [ -z "$number" ]; then
    echo "with_display: no Xvfb could be started" >&2
    cat "$log" >&2
    rm -f "$log"
    exit 1
fi
rm -f "$log"
export DISPLAY=":$number"

# A bare X server has no window manager, so the window-manager atoms that
# the framework looks up with "only if it exists" are missing and it then
# sends atom 0, which the server answers with a fatal BadAtom. Interning
# them (as any window manager would; one per root-window property) makes the
# bare server look like a desktop; -noreset keeps them after xprop leaves.
if command -v xprop >/dev/null 2>&1; then
    i=0
    for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE \
                _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_STATE _NET_WM_STATE_HIDDEN; do
        i=$((i + 1))
        xprop -root -f "ORVA9_WM_ATOM_$i" 32a -set "ORVA9_WM_ATOM_$i" "$atom" >/dev/null 2>&1 || true
    done
fi

"$@"
rc=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $rc
