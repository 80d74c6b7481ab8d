#!/usr/bin/env bash
# The Program control set from Ardour, for one format (vst3 or lv2): still
# set a second later, and the sound that of the program it names
# (lua/program.lua, compare_bounces.py).
format="$1"
source "$(dirname "$0")/ardour.sh" "program-$format"

make_input 24000
status=0
ardour_run program "$work/seed/orva9" "$work/program/orva9" program.lua "$format" || status=$?
[ "$status" -eq 2 ] || compare_bounces program || status=1
exit "$status"
