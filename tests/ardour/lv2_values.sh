#!/usr/bin/env bash
# The LV2's 14 values read through Ardour after the insertion and after
# presets: the unit's real values, e.g. Power On and Input Level 7.0, not 0
# (lua/lv2_values.lua).
source "$(dirname "$0")/ardour.sh" lv2-values

ardour_run lv2-values - "$work/session/orva9" lv2_values.lua
