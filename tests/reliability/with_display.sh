#!/usr/bin/env bash
# Runs a test command with an X display: the caller's, or else a private Xvfb
# on a display number that the server picks itself (-displayfd), so that
# parallel test runs never race for the same number.
set -u
if [ -n "${DISPLAY:-}" ] || ! command -v Xvfb >/dev/null 2>&1; then
    exec "$@"
fi

numfile="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$numfile" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$numfile" ] && break
    sleep 0.1
done
if [ ! -s "$numfile" ]; then
    echo "with_display: Xvfb did not start" >&2
    kill "$xvfb" 2>/dev/null
    rm -f "$numfile"
    exit 1
fi
export DISPLAY=":$(tr -d '[:space:]' <"$numfile")"
rm -f "$numfile"

# A bare X server has no window manager, so the window-manager atoms that
# the framework looks up with "only if it exists" are missing and it then
# sends atom 0, which the server answers with a fatal BadAtom. Interning
# them (as any window manager would) makes the bare server look like a
# desktop (-noreset keeps them after xprop disconnects).
if command -v xprop >/dev/null 2>&1; then
    for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE \
                _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_STATE _NET_WM_STATE_HIDDEN; do
        xprop -root -f ORVA9_WM_ATOM 32a -set ORVA9_WM_ATOM "$atom" >/dev/null 2>&1 || true
    done
fi

"$@"
rc=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $rc
