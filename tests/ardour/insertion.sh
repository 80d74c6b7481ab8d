#!/usr/bin/env bash
# Presets loaded right after the insertion, for one format (vst3 or lv2), at
# Ardour's default engine period of 1024 samples (21 ms at 48 kHz): 144 loads
# 0 to 35 ms after their instance's insertion, each shown with the program's
# load values a quarter of a second later (lua/insertion.lua).
format="$1"
ardour_period=1024
source "$(dirname "$0")/ardour.sh" "insertion-$format"

ardour_run insertion - "$work/session/orva9" insertion.lua "$format" 8
