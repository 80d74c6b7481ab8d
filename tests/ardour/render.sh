#!/usr/bin/env bash
# All 18 programs through Ardour as one format (vst3 or lv2): 1 s of the demo
# drum loop rendered with each program, loaded from Ardour's preset list
# right after the insertion, must equal orva9-render's render of the same
# input and program to the bit (lua/render.lua, compare_bounces.py).
format="$1"
source "$(dirname "$0")/ardour.sh" "render-$format"

bounce_case render render.lua 48000 "$format"
