# Sourced by the test scripts that need an X display of their own.
#
#   orva_start_xvfb FIRST LAST    starts Xvfb on the first free display number
#                                 in FIRST..LAST (its screen ORVA9_XVFB_SCREEN,
#                                 default 1920x1080x24), exports DISPLAY, sets
#                                 ORVA_XVFB_PID; returns 1 (server log on
#                                 stderr) when none could be started
#   orva_intern_wm_atoms          makes the bare server look like a desktop
#   orva_stop_xvfb                ends the server
#
# Display numbers are kept well away from :0, where JUCE processes without a
# DISPLAY of their own look for a server and would go down with ours.

ORVA_XVFB_PID=""

orva_start_xvfb() {
    local first="$1" last="$2" n log lock
    log="$(mktemp)"
    # Tests start their servers in parallel: one at a time picks a number and
    # waits for its server, so two never take the same number (the loser of
    # such a race can take long to exit on a busy machine, and its test then
    # talks to the winner's server until that one is ended under it).
    exec {lock}>"${TMPDIR:-/tmp}/orva9-xvfb-start.lock"
    flock "$lock"
    for n in $(seq "$first" "$last"); do
        { [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; } && continue
        # -noreset keeps the atoms interned below when their client leaves.
        # (the lock's descriptor is not handed to the server, which would hold the lock)
        Xvfb ":$n" -screen 0 "${ORVA9_XVFB_SCREEN:-1920x1080x24}" -nolisten tcp -noreset >"$log" 2>&1 {lock}>&- &
        ORVA_XVFB_PID=$!
        for _ in $(seq 100); do
            [ -e "/tmp/.X11-unix/X$n" ] && break
            kill -0 "$ORVA_XVFB_PID" 2>/dev/null || break
            sleep 0.05
        done
        # A server that lost the race for this number exits at once: look twice.
        sleep 0.2
        if kill -0 "$ORVA_XVFB_PID" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
            rm -f "$log"
            export DISPLAY=":$n"
            exec {lock}>&-
            return 0
        fi
        orva_stop_xvfb
    done
    exec {lock}>&-
    cat "$log" >&2
    rm -f "$log"
    return 1
}

# A bare X server has no window manager, so the window-manager atoms that the
# framework looks up with "only if it exists" are missing and it then sends
# atom 0, which the server answers with a fatal BadAtom. Interning them (one
# per root-window property, as a window manager would) fixes that.
orva_intern_wm_atoms() {
    local i=0 atom
    for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE \
                _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_WINDOW_TYPE_COMBO _NET_WM_STATE \
                _NET_WM_STATE_HIDDEN _NET_WM_ALLOWED_ACTIONS _MOTIF_WM_HINTS _NET_FRAME_EXTENTS; do
        i=$((i + 1))
        xprop -root -f "ORVA9_WM_ATOM_$i" 32a -set "ORVA9_WM_ATOM_$i" "$atom" >/dev/null 2>&1 || return 1
    done
}

orva_stop_xvfb() {
    if [ -n "$ORVA_XVFB_PID" ]; then
        kill "$ORVA_XVFB_PID" 2>/dev/null
        wait "$ORVA_XVFB_PID" 2>/dev/null
    fi
    ORVA_XVFB_PID=""
}
