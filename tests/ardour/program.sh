#!/usr/bin/env bash
# The Program control set from Ardour, for one format (vst3 or lv2): still
# set a second later, and the sound that of the program it names
# (lua/program.lua, compare_bounces.py).
format="$1"
source "$(dirname "$0")/ardour.sh" "program-$format"

bounce_case program program.lua 24000 "$format"
