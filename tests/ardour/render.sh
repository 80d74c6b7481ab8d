#!/usr/bin/env bash
# All 18 programs through Ardour as one format (vst3 or lv2): 1 s of the demo
# drum loop rendered with each program, loaded from Ardour's preset list
# right after the insertion, must equal orva9-render's render of the same
# input and program to the bit (lua/render.lua, compare_bounces.py).
format="$1"
source "$(dirname "$0")/ardour.sh" "render-$format"

make_input 48000
status=0
ardour_run render "$work/seed/orva9" "$work/render/orva9" render.lua "$format" || status=$?
[ "$status" -eq 2 ] || compare_bounces render || status=1
exit "$status"
