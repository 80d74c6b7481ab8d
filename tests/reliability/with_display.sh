#!/usr/bin/env bash
# Runs a test command with an X display: the caller's, or else a private Xvfb
# on a free display number well away from :0 (where JUCE processes without a
# DISPLAY of their own look for a server, and would go down with ours).
set -u
if [ -n "${DISPLAY:-}" ] || ! command -v Xvfb >/dev/null 2>&1; then
    exec "$@"
fi

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
if ! orva_start_xvfb 141 190; then
    echo "with_display: no Xvfb could be started" >&2
    exit 1
fi
if command -v xprop >/dev/null 2>&1; then
    orva_intern_wm_atoms || true
fi

"$@"
rc=$?
orva_stop_xvfb
exit $rc
