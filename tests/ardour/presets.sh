#!/usr/bin/env bash
# The 18 presets of Ardour's list for one format (vst3 or lv2), each loaded
# five times in a row: after every load Ardour must show the program's load
# values, and a bounce of 0.25 s of the drum loop must equal orva9-render's
# render of the instance's life so far to the bit (lua/presets.lua,
# compare_bounces.py).
format="$1"
source "$(dirname "$0")/ardour.sh" "presets-$format"

bounce_case presets presets.lua 12000 "$format"
