#!/usr/bin/env bash
# Edited sounds in a saved and reopened session, for one format (vst3 or
# lv2): programs loaded from Ardour's preset list, values edited through
# Ardour's controls (lua/sounds.lua), the session saved, closed and opened in
# a new Ardour. After reopening Ardour must show the edited values, and a
# bounce of each track must equal orva9-render's render of the program with
# those values to the bit.
format="$1"
source "$(dirname "$0")/ardour.sh" "sessions-$format"

make_input 24000
status=0
ardour_run save "$work/seed/orva9" "$work/saved/orva9" session_save.lua "$format" || status=$?
if [ "$status" -ne 2 ]; then
    reopened=0
    ardour_run reopen "$work/saved/orva9" "$work/reopened/orva9" session_reopen.lua "$format" || reopened=$?
    [ "$reopened" -eq 2 ] || compare_bounces reopen || reopened=1
    [ "$reopened" -eq 0 ] || status="$reopened"
fi
exit "$status"
