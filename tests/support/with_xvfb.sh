#!/usr/bin/env bash
# Runs a command with an X display of its own (Xvfb, see xvfb.sh), then ends
# the server; where no Xvfb can be started the command runs without a display,
# and the cases that need one skip themselves.
#   with_xvfb.sh <command> [args...]
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

if command -v Xvfb >/dev/null 2>&1 && orva_start_xvfb 191 240 2>/dev/null; then
    orva_intern_wm_atoms || true
else
    unset DISPLAY
fi

"$@"
status=$?
orva_stop_xvfb
exit $status
